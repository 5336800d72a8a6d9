#include "shell/TrayMenuRows.h"

#include "platform/PlatformText.h"

namespace glimmet {

namespace {

TrayMenuRow button(const char* title, TrayCommand command, bool enabled = true, const char* shortcut = "") {
    return {TrayMenuRow::Kind::button, platformText(QString::fromUtf8(title)), command, enabled,
            QString::fromLatin1(shortcut)};
}

TrayMenuRow divider() { return {TrayMenuRow::Kind::divider, {}, TrayCommand::none, true, {}}; }

}  // namespace

QList<TrayMenuRow> trayMenuRows(const TrayMenuState& s) {
    QList<TrayMenuRow> rows{button("Check for Updates…", TrayCommand::checkForUpdates), divider(),
                            button("Open Glimmet", TrayCommand::open)};
    if (s.recording) {
        rows << button("Stop Recording", TrayCommand::stopRecording);
    } else if (s.narrating) {
        rows << button("Finish Narration", TrayCommand::finishNarration);
    } else if (s.busy) {
        rows << TrayMenuRow{TrayMenuRow::Kind::text,
                            s.startingCapture ? QStringLiteral("Starting capture…") : QStringLiteral("Saving capture…"),
                            TrayCommand::none,
                            false,
                            {}};
    } else {
        if (s.companionLive || s.usingUSB) {
            const bool enabled = !(s.usingUSB && s.usbPreviewDelay);
            rows << button("Screenshot", TrayCommand::screenshot, enabled)
                 << button("Record", TrayCommand::record, enabled);
            if (s.sessionReady) rows << button("End Session", TrayCommand::endSession);
        }
        rows << button("Shelf", TrayCommand::shelf)
             << button("Show in Finder", TrayCommand::showInFinder, true, "Ctrl+O")
             << button("Keyboard Shortcuts", TrayCommand::keyboardShortcuts)
             << button("Settings…", TrayCommand::settings, true, "Ctrl+,");
    }
    rows << divider() << button("Quit Glimmet", TrayCommand::quit, true, "Ctrl+Q");
    return rows;
}

}  // namespace glimmet
