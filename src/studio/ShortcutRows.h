#pragma once

#include "studio/Chord.h"
#include "studio/Page.h"

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// One row of the keyboard help panel: the command id it runs, its title and its key cap.
struct ShortcutItem {
    QString id;
    QString title;
    QString key;

    bool operator==(const ShortcutItem&) const = default;
};

// What the help panel's rows depend on.
struct ShortcutContext {
    Page page = Page::home;
    bool selectedSet = false;
    bool selectedExists = false;
    bool companionLive = false;
    bool usingUSB = false;
    bool hasLiveStack = false;
    int selectedFileCount = 0;
    bool canCapture = false;
    bool usbPreviewDelay = false;
    bool usbNeedsChoice = false;
    bool hasEditor = false;
    bool editorReady = false;
    bool editorPlaying = false;
    bool editorHasVoice = false;
    bool noteEmpty = true;
    bool busy = false;
    bool narrating = false;
    bool pairingOverUSB = false;
    int liveSourceCount = 0;
    bool invitationSet = false;
    bool phaseConnected = false;
    bool revealCode = false;
    bool canCopy = false;
    QString defaultCopyLabel;
    bool includeAgentDetails = true;
    bool copyTargetsHaveMarks = false;
    std::optional<int> selectedDisplayedIndex;
    int displayedCount = 0;
    bool editingDraft = false;
    bool changingShortcut = false;
    Chord chord;
    QString shortcutIssue;
};

// The rows for the current state, in the panel's order.
QList<ShortcutItem> shortcutRows(const ShortcutContext& context);

// The highlight after a move by delta (±1), wrapping at both ends; none without rows.
std::optional<QString> movedHighlight(const QList<ShortcutItem>& rows, const QString& highlighted, int delta);

}  // namespace glimmet
