#pragma once

#include <QList>
#include <QString>

namespace glimmet {

// What the tray menu is built from, read afresh each time it opens.
struct TrayMenuState {
    bool recording = false;
    bool narrating = false;
    bool busy = false;
    bool startingCapture = false;  // the companion is starting a capture
    bool companionLive = false;
    bool usingUSB = false;
    bool usbPreviewDelay = false;  // the USB screen is locked or its first frame has not come
    bool sessionReady = false;     // the wireless session is in phase ready

    bool operator==(const TrayMenuState&) const = default;
};

enum class TrayCommand {
    none,
    checkForUpdates,
    open,
    stopRecording,
    finishNarration,
    screenshot,
    record,
    endSession,
    shelf,
    showInFinder,
    keyboardShortcuts,
    settings,
    quit,
};

struct TrayMenuRow {
    enum class Kind { button, text, divider };

    Kind kind = Kind::button;
    QString title;
    TrayCommand command = TrayCommand::none;
    bool enabled = true;
    QString shortcut;  // a key sequence in portable text, or empty

    bool operator==(const TrayMenuRow&) const = default;
};

// The tray menu top to bottom; rows whose condition fails are left out, not disabled.
QList<TrayMenuRow> trayMenuRows(const TrayMenuState& state);

}  // namespace glimmet
