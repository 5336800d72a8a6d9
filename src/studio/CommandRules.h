#pragma once

#include "studio/Page.h"

#include <QString>

namespace glimmet {

// What a command id means at this moment; the controller carries it out.
enum class CommandAction {
    none,
    toggleHelp,    // close the chooser, toggle the help panel, reclaim the key
    closeChooser,  // and reclaim the key
    closeHelp,     // and reclaim the key
    takeToggleMic,
    takeToggleFreeze,
    takeUndo,
    takeClear,
    stopRecording,            // finish the take, then stop the USB or the wireless recording
    cancelUSBRecording,       // discard the take and the USB recording
    cancelWirelessRecording,  // discard the take; the arriving movie is thrown away
    cancelAndHide,
    talk,
    editorUndo,
    editorClear,
    cancelVoice,
    toggleWriting,
    browse,  // page
    removeNarration,
    stillUndo,
    stillClear,
    storeUndo,
    switchView,  // flag: backwards
    togglePlayback,
    move,  // amount, flag: extend; clamp unless it is "previous"/"next" (clamp false)
    selectAll,
    share,  // flag: alternate
    toggleTimeline,
    show,
    showQR,
    toggleCode,           // reveal or hide the pairing code
    toggleCodeAndListen,  // the same, listening when the code is now shown and the session idle
    trimStart,
    trimEnd,
    trimReset,
    playMemo,
    toggleMarks,
    toggleOriginal,
    capture,  // flag: movie
    cycleSource,
    closeShelf,
    removeCapture,
    deleteThoughts,
    saveToShelf,
    openSelected,
    discardDraft,
    goBack,
};

struct Command {
    CommandAction action = CommandAction::none;
    Page page = Page::home;
    int amount = 0;
    bool flag = false;
    bool clamp = true;

    bool operator==(const Command&) const = default;
};

// The state the dispatcher reads.
struct CommandContext {
    Page page = Page::home;
    bool shortcuts = false;
    bool chooserOpen = false;
    bool busy = false;
    bool narrating = false;
    bool recording = false;
    bool pairingOverUSB = false;
    bool usingUSB = false;
    bool companionLive = false;
    bool hasLiveTake = false;
    bool hasEditor = false;
    bool usbRecording = false;
    bool selectedSet = false;
    bool canCopy = false;
    QString currentFileExtension;  // lower-case, empty without a file
    bool idsEmpty = true;
    bool storeCanUndo = false;
    bool editorInkHasMarks = false;
    bool stillCanUndo = false;
    bool phaseConnected = false;
    bool invitationSet = false;
};

// The dispatcher's order of precedence: the first rule that applies decides. "enter" during a
// recording or narration resolves as "r" or "n".
Command resolveCommand(const CommandContext& context, const QString& id);

}  // namespace glimmet
