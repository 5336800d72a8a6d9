/*
 * Captures one key-down for a new chord while recording is on. toggle() puts a filter on the
 * application, eventFilter() turns key events into KeyPress values, and decide() sorts them into
 * cancel, record or pass on. Cancelling and recording both end in stop(), which removes the
 * filter.
 */
#include "settings/ShortcutRecorder.h"

#include "platform/KeyCodes.h"
#include "studio/KeyPress.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace glimmet {

// Escape is tested before the chord, so it cancels even if it could form one.
ShortcutRecorder::Decision ShortcutRecorder::decide(const KeyPress& press) {
    if (press.keyCode == keycode::kEscape) return {Step::cancel, std::nullopt};
    if (auto chord = Chord::fromKeyPress(press)) return {Step::record, std::move(chord)};
    return {Step::passOn, std::nullopt};
}

ShortcutRecorder::ShortcutRecorder(std::function<void(const Chord&)> registerChord, QObject* parent)
    : QObject(parent), m_registerChord(std::move(registerChord)) {}

// Destroying a recorder that is still recording emits recordingChanged through stop().
ShortcutRecorder::~ShortcutRecorder() { stop(); }

void ShortcutRecorder::toggle() {
    if (m_recording) {
        stop();
        return;
    }
    m_recording = true;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_filtering = true;
    }
    emit recordingChanged();
}

void ShortcutRecorder::stop() {
    // Tracked apart from m_recording, because without an application object recording starts with
    // no filter installed.
    if (m_filtering) {
        if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
        m_filtering = false;
    }
    if (!m_recording) return;
    m_recording = false;
    emit recordingChanged();
}

bool ShortcutRecorder::handle(const KeyPress& press) {
    if (!m_recording || press.kind != KeyPress::Kind::down) return false;
    const Decision decision = decide(press);
    switch (decision.step) {
        case Step::cancel: stop(); return true;
        case Step::passOn: return false;
        case Step::record:
            // The chord is handed over before stop(), so listeners to recordingChanged run after
            // the registration call.
            if (m_registerChord) m_registerChord(*decision.chord);
            stop();
            return true;
    }
    return false;
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets and windows: the same key event reaches the application's filters once per object it
    // is delivered to.
    if (!watched->isWidgetType() || !m_recording) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the keys the recorder takes, so no menu or window shortcut swallows them first.
        const KeyPress press = KeyPress::fromEvent(*static_cast<QKeyEvent*>(event));
        // Only decides here and does not record: once the override is accepted, Qt sends the same
        // key as an ordinary KeyPress, and that one goes to handle().
        if (decide(press).step == Step::passOn) return false;
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress) return false;
    return handle(KeyPress::fromEvent(*static_cast<QKeyEvent*>(event)));
}

}  // namespace glimmet
