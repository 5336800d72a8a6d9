#pragma once

#include "workspace/PrimaryAction.h"
#include "workspace/WorkspaceModes.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace glimmet {

class ClipRecording;
class Studio;
class Workspace;

// Everything the footer row and its capture and take controls are worked out from, read from the
// controller, its sources and its editing pieces in one plain record.
struct FooterState {
    FooterMode mode = FooterMode::connect;
    bool inlineDock = false;

    // Keyboard help.
    QString highlightedShortcut;
    bool changingShortcut = false;

    // Galleries.
    int idCount = 0;
    std::optional<QUuid> selected;
    bool displayedEmpty = true;

    // Editor.
    bool editorOpen = false;
    quintptr editor = 0;
    int voiceCount = 0;
    double lastSpeechEnd = 0;
    double editorTime = 0;
    double editorStart = 0;
    QString currentFile;

    // Connect page.
    bool pairingOverUSB = false;
    bool usbChoicePending = false;
    bool devBoostSelected = false;
    bool devBoostNeedsChoice = false;
    bool launching = false;
    bool hasInvitation = false;
    bool revealCode = false;
    int shelfCount = 0;

    // The copy-or-save button.
    PrimaryActionState primary;

    // Capturing.
    std::optional<QUuid> liveStack;
    int liveStackFiles = 0;
    bool usingUSB = false;
    bool usbPreviewDelay = false;
    qint64 byteCount = 0;

    // A recording or narration take.
    bool recording = false;
    bool hasLiveTake = false;
    // The take's microphone: the live take's while recording, else the narration recorder.
    bool micExists = false;
    bool micActive = false;
    bool micPending = false;
    // A narration is starting: its permission or start request is pending.
    bool requesting = false;
    bool frozen = false;
    bool livePictureHasSize = false;
    std::optional<double> recordingStartedAt;
    double now = 0;

    static FooterState read(const Studio& studio, FooterMode mode, bool inlineDock);
    // Only the fields of a running take (the Finish clock's), into `s`.
    static void readTake(const Studio& studio, FooterState& s);

    bool operator==(const FooterState&) const = default;
};

// The recorder whose level the take row's outline follows, when there is a real one.
ClipRecording* takeMicrophone(const Studio& studio);

}  // namespace glimmet
