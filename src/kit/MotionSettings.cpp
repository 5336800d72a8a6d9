// GIO first: its headers use the word `signals`, which Qt defines as a macro.
#include <gio/gio.h>

#include "kit/MotionSettings.h"

#include <future>
#include <memory>

namespace glimmet {

namespace {

std::optional<bool> gnomeEnableAnimations() {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    // No schema source means GSettings has nothing installed. The source belongs to GLib and is
    // not released here, unlike the schema and settings below.
    if (!source) return std::nullopt;
    std::unique_ptr<GSettingsSchema, decltype(&g_settings_schema_unref)> schema(
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE), &g_settings_schema_unref);
    // GSettings aborts the process on a missing schema or key, so both are looked up before any
    // value is read.
    if (!schema || !g_settings_schema_has_key(schema.get(), "enable-animations")) return std::nullopt;
    std::unique_ptr<GSettings, decltype(&g_object_unref)> settings(g_settings_new_full(schema.get(), nullptr, nullptr),
                                                                   &g_object_unref);
    if (!settings) return std::nullopt;
    return g_settings_get_boolean(settings.get(), "enable-animations") != FALSE;
}

std::optional<QString> environmentValue() {
    if (!qEnvironmentVariableIsSet("GLIMMET_REDUCE_MOTION")) return std::nullopt;
    return qEnvironmentVariable("GLIMMET_REDUCE_MOTION");
}

std::shared_future<std::optional<bool>>& desktopReading() {
    // Stays invalid until readAhead fills it, which is how reduceMotion tells whether a reading
    // was started.
    static std::shared_future<std::optional<bool>> reading;
    return reading;
}

// Same reading as the controller's motion seam: set and not "0" turns motion down.
std::optional<bool> parseSwitch(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) return std::nullopt;
    return *text != QLatin1String("0");
}

}  // namespace

bool MotionSettings::decideReduceMotion(const std::optional<QString>& environment,
                                        std::optional<bool> enableAnimations) {
    // A forced value ends the matter. Otherwise the desktop's answer is inverted: animations off
    // (false) gives true, and no answer gives false.
    if (const auto forced = parseSwitch(environment)) return *forced;
    return enableAnimations ? !*enableAnimations : false;
}

void MotionSettings::readAhead() {
    // When the environment decides, the desktop's answer would go unused, so no thread is started.
    if (parseSwitch(environmentValue())) return;
    auto& reading = desktopReading();
    // A second call keeps the reading already under way.
    if (!reading.valid()) reading = std::async(std::launch::async, gnomeEnableAnimations).share();
}

bool MotionSettings::reduceMotion() {
    // Decided once per process; later changes to the variable or the desktop setting have no
    // effect.
    static const bool reduce = [] {
        const auto environment = environmentValue();
        // The desktop is asked only when the environment leaves it open.
        if (const auto forced = parseSwitch(environment)) return *forced;
        const auto& reading = desktopReading();
        // get() waits if the thread has not finished. Without a reading ahead, the desktop is
        // asked here on the calling thread. The environment is passed as nullopt because it was
        // found undecided above.
        return decideReduceMotion(std::nullopt, reading.valid() ? reading.get() : gnomeEnableAnimations());
    }();
    return reduce;
}

}  // namespace glimmet
