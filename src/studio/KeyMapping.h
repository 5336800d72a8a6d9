#pragma once

#include "studio/KeyPress.h"
#include "studio/Page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmet {

// What the island does with a key: the controller carries out the steps in order.
enum class KeyAction {
    run,                    // action(text)
    stopChangingShortcut,   // end recording a new show/hide chord
    recordChord,            // make a chord from this key and register it
    openShortcutsSettings,  // settings at the Shortcuts pane
    openGeneralSettings,    // settings at the General pane
    moveShortcut,           // move the help panel's highlight by amount
    runHighlightedShortcut,
    clearCopyPreview,      // updateModifierFlags with no flags
    closeChooser,          // close the device chooser and reclaim the key
    chooseUSBDevice,       // text: the USB device id
    chooseToolDevice,      // text: the devicectl device id
    endWriting,            // end the note edit and reclaim the key
    toggleEditorPlayback,  // play or pause the open editor, if any
    showImport,
    revealInFinder,
    disconnect,
    seekEditor,     // amount seconds from the editor's position
    moveSelection,  // move(amount, clamp: true, extend: flag)
};

struct KeyStep {
    KeyAction action = KeyAction::run;
    QString text;
    int amount = 0;
    bool flag = false;

    bool operator==(const KeyStep&) const = default;
};

struct KeyOutcome {
    bool consumed = false;
    QList<KeyStep> steps;

    bool operator==(const KeyOutcome&) const = default;
};

// The controller's state that decides a key's meaning.
struct KeyContext {
    bool changingShortcut = false;
    bool shortcuts = false;
    bool chooserOpen = false;
    bool writing = false;
    bool busy = false;
    bool narrating = false;
    bool editorOpen = false;
    Page page = Page::home;
    bool canCopy = false;
    bool editingDraft = false;
    int selectedFileCount = 0;
    bool phaseIdle = true;
    bool usbNeedsChoice = false;
    QStringList usbDeviceIDs;
    bool toolNeedsChoice = false;
    QStringList toolDeviceIDs;
    // Position of the selected thought among the gallery's displayed thoughts, and their count.
    std::optional<int> selectedDisplayedIndex;
    int displayedCount = 0;
    bool hasHighlightedShortcut = false;
};

// The window state that decides whether the island sees a key at all.
struct KeyGate {
    bool windowExists = false;
    bool windowVisible = false;
    bool dismissing = false;
    bool sheetAttached = false;
    bool appActive = false;
    bool otherWindowKey = false;
};

// Whether the island handles the event (else it passes on untouched).
bool islandTakesKey(const KeyPress& press, const KeyGate& gate);

// The mapping of a key-down in the island.
KeyOutcome mapKey(const KeyPress& press, const KeyContext& context);

// The copy modifier previewed for the held modifiers: exactly shift, exactly option, else none.
CopyModifier copyModifierFor(unsigned modifiers);

}  // namespace glimmet
