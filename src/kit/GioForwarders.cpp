// The GIO functions the kit calls, opening their libraries on the first call (platform/LazyLibrary.h): the
// desktop's motion setting is read on a thread of its own while the app starts (MotionSettings::readAhead).
#include <gio/gio.h>

#include "platform/LazyLibrary.h"

namespace {
constexpr const char* kGio = "libgio-2.0.so.0";
constexpr const char* kGObject = "libgobject-2.0.so.0";
}  // namespace

extern "C" {

GLIMMET_FORWARD(kGio, GSettingsSchemaSource*, g_settings_schema_source_get_default, (void), ())
GLIMMET_FORWARD(kGio, GSettingsSchema*, g_settings_schema_source_lookup,
                (GSettingsSchemaSource * source, const gchar* schema_id, gboolean recursive),
                (source, schema_id, recursive))
GLIMMET_FORWARD(kGio, gboolean, g_settings_schema_has_key, (GSettingsSchema * schema, const gchar* name),
                (schema, name))
GLIMMET_FORWARD(kGio, void, g_settings_schema_unref, (GSettingsSchema * schema), (schema))
GLIMMET_FORWARD(kGio, GSettings*, g_settings_new_full,
                (GSettingsSchema * schema, GSettingsBackend* backend, const gchar* path), (schema, backend, path))
GLIMMET_FORWARD(kGio, gboolean, g_settings_get_boolean, (GSettings * settings, const gchar* key), (settings, key))
GLIMMET_FORWARD(kGObject, void, g_object_unref, (gpointer object), (object))

}  // extern "C"
