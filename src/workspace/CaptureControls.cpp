/*
 * Builds the footer's rows of controls from a FooterState snapshot, without changing any state.
 * captureActions serves the live picture and its busy modes, takeActions a running recording or
 * narration, and narrationChip a narration that already exists. A control carries its label, help,
 * enabled state and a command, mostly a short action string, so that a click is carried out
 * elsewhere. Keys given to the capture controls let a control be recognised from one row to the
 * next.
 */
#include "workspace/CaptureControls.h"

#include "devices/wireless/ByteCountText.h"
#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "platform/PlatformText.h"

#include <QFileInfo>

#include <cmath>

namespace glimmet::captureControls {

namespace {

using Kind = FooterElement::Kind;

// The command differs by caller: the busy capture modes pass cancelAndHide, while takeActions
// passes the "escape" action.
FooterButton cancelButton(const FooterCommand& command, const QString& help = {}) {
    FooterButton b;
    b.title = QStringLiteral("Cancel");
    b.keycap = QStringLiteral("Esc");
    b.help = help;
    b.command = command;
    return b;
}

// One of the capture controls, known by `key` while the row stays.
FooterElement captureElement(FooterElement e, const QString& key, bool revealed) {
    // The key is what ties a control in one row to the same control in the next, so keys must stay
    // stable and differ within a row. Only revealed elements get the controlReveal transition; the
    // others keep the element's default.
    e.key = key;
    if (revealed) e.transition = FooterElement::Transition::controlReveal;
    return e;
}

}  // namespace

QString savingClipLabel(qint64 byteCount) {
    // Zero and negative counts both give the plain label, so "0 bytes" is not shown before data
    // arrives.
    if (byteCount < 1) return QStringLiteral("Saving Recording…");
    return QStringLiteral("Saving Recording · ") + fileByteCountText(byteCount);
}

QList<FooterElement> captureActions(const FooterState& s) {
    QList<FooterElement> row;
    switch (s.mode) {
        case FooterMode::live: {
            // The stack button comes first in the row, and only when there is a stack to go back
            // to.
            if (s.liveStack) {
                FooterElement stack;
                stack.kind = Kind::stackButton;
                stack.stack = *s.liveStack;
                stack.count = s.liveStackFiles;
                // The button runs "tab" itself, back to the editor.
                stack.button.keycap = QStringLiteral("Tab");
                stack.button.command = FooterCommand::action(QStringLiteral("tab"));
                row << captureElement(stack, QStringLiteral("stack"), false) << FooterElement::gapOf(0);
            }
            // A locked USB device or one whose first frame has not come has nothing to capture yet.
            const bool blocked = s.usingUSB && s.usbPreviewDelay;
            FooterButton shot = FooterButton::of(QStringLiteral("Screenshot"), GlimmetGlyph::screenshot,
                                                 QStringLiteral("S"), ActionEmphasis::prominent);
            // While blocked, both buttons keep their place in the row and are only disabled.
            shot.enabled = !blocked;
            shot.help = QStringLiteral("Take screenshot  S");
            shot.command = FooterCommand::action(QStringLiteral("s"));
            FooterButton record = FooterButton::of(QStringLiteral("Record"), GlimmetGlyph::record, QStringLiteral("R"),
                                                   ActionEmphasis::record);
            record.enabled = !blocked;
            record.help = QStringLiteral("Record screen  R");
            record.command = FooterCommand::action(QStringLiteral("r"));
            row << captureElement(FooterElement::ofButton(shot), QStringLiteral("screenshot"), true)
                << captureElement(FooterElement::ofButton(record), QStringLiteral("record"), false);
            break;
        }
        case FooterMode::startingRecording: {
            FooterButton starting = FooterButton::of(QStringLiteral("Starting…"), GlimmetGlyph::record,
                                                     QStringLiteral("R"), ActionEmphasis::record);
            // Still carries the "r" command, but is disabled so that a second click cannot send it
            // while the start is under way.
            starting.enabled = false;
            starting.loading = true;
            starting.command = FooterCommand::action(QStringLiteral("r"));
            // "Starting…" is the Record button busy: the same control, its title and spinner changing.
            row << captureElement(
                       FooterElement::ofButton(cancelButton(FooterCommand::of(FooterCommand::Kind::cancelAndHide))),
                       QStringLiteral("cancel"), true)
                << captureElement(FooterElement::ofButton(starting), QStringLiteral("record"), false);
            break;
        }
        case FooterMode::capturingScreenshot:
        case FooterMode::finishingClip: {
            FooterElement progress;
            progress.kind = Kind::progress;
            // Only a clip has a byte count to show; a screenshot gets a fixed text.
            progress.text = s.mode == FooterMode::finishingClip ? savingClipLabel(s.byteCount)
                                                                : QStringLiteral("Capturing Screenshot…");
            progress.fontSize = 13;
            // Digits of equal width keep the label from jittering as the byte count runs up.
            progress.monospacedDigits = true;
            // The "cancel" key is the same one startingRecording uses, so Cancel counts as one
            // control across these modes.
            row << captureElement(
                       FooterElement::ofButton(cancelButton(FooterCommand::of(FooterCommand::Kind::cancelAndHide))),
                       QStringLiteral("cancel"), true)
                << captureElement(progress, QStringLiteral("progress"), true);
            break;
        }
        // The other modes have no capture controls and get an empty row.
        default: break;
    }
    return row;
}

double finishElapsed(const FooterState& s) {
    double elapsed = 0;
    // A recording wins over an open editor, even when its start is not yet known, and then shows
    // 0. With now at 130.5 and a start at 120 the result is 10.5.
    if (s.recording)
        elapsed = s.recordingStartedAt ? s.now - *s.recordingStartedAt : 0;
    else if (s.editorOpen)
        elapsed = s.editorTime - s.editorStart;
    // A NaN, an infinite value or a time before the start becomes 0, so the clock text is formed
    // from a sane number.
    return std::isfinite(elapsed) && elapsed > 0 ? elapsed : 0;
}

QList<FooterElement> takeActions(const FooterState& s) {
    QList<FooterElement> row;
    // Escape is sent in both cases; only the help text tells whether a recording or a narration
    // take will be lost.
    row << FooterElement::ofButton(cancelButton(FooterCommand::action(QStringLiteral("escape")),
                                                s.recording ? QStringLiteral("Discard this recording  Esc")
                                                            : QStringLiteral("Discard this narration take  Esc")));
    row << FooterElement::gapOf(4);
    if (s.recording) {
        FooterElement mic;
        mic.kind = Kind::micButton;
        mic.active = s.micActive;
        mic.micOutline = s.micActive;
        mic.button.title = s.micActive ? QStringLiteral("Mute microphone") : QStringLiteral("Narrate");
        mic.button.help =
            s.micActive ? QStringLiteral("Mute microphone  N") : QStringLiteral("Narrate while recording  N");
        // Disabled while a microphone request is pending, so it cannot be toggled twice, and while
        // there is no live take to narrate into.
        mic.button.enabled = !s.micPending && s.hasLiveTake;
        mic.button.command = FooterCommand::action(QStringLiteral("n"));
        FooterElement freeze;
        freeze.kind = Kind::freezeButton;
        freeze.active = s.frozen;
        freeze.button.title = s.frozen ? QStringLiteral("Go Live") : QStringLiteral("Freeze");
        freeze.button.help = s.frozen ? QStringLiteral("Go Live and clear visible marks  Space")
                                      : QStringLiteral("Freeze the picture and keep recording  Space");
        // A frozen picture can always be let go; freezing needs a picture.
        freeze.button.enabled = s.frozen || s.livePictureHasSize;
        freeze.button.command = FooterCommand::action(QStringLiteral("space"));
        row << mic << FooterElement::space(Kind::spacer, 6) << freeze << FooterElement::gapOf(4);
    } else if (s.editorOpen && !isPngFile(s.currentFile)) {
        // Playback belongs to a narration over a clip; a PNG is a still picture with nothing to
        // play, so its row goes straight from Cancel to Finish.
        FooterElement play;
        play.kind = Kind::clipPlayback;
        play.editor = s.editor;
        row << play << FooterElement::gapOf(4);
    }
    FooterElement finish;
    // While the microphone is being requested, Finish doubles as the busy indicator: it changes
    // its title, shows loading and refuses clicks until the take can run.
    finish.button.title = s.requesting ? QStringLiteral("Starting Mic…") : QStringLiteral("Finish");
    finish.button.glyph = GlimmetGlyph::stop;
    finish.button.keycap = QStringLiteral("↩");
    finish.button.emphasis = ActionEmphasis::recording;
    finish.button.loading = s.requesting;
    finish.button.enabled = !s.requesting;
    finish.button.elapsed = ClipReview::formatClock(finishElapsed(s));
    finish.button.help = s.recording ? QStringLiteral("Finish recording and narration  ↩ or R")
                                     : QStringLiteral("Finish and save narration  ↩ or N");
    // Finish sends the same letter that starts the take: "r" is also the Record button's command,
    // and "n" is what the narration chip sends. The Return key shown on the button is only its
    // keycap.
    finish.button.command = FooterCommand::action(s.recording ? QStringLiteral("r") : QStringLiteral("n"));
    // The microphone button already carries the outline during a recording, so Finish shows it
    // only for a narration over an open file. At most one of the two is outlined.
    finish.micOutline = s.micActive && !s.recording;
    row << finish;
    return row;
}

// One element with two commands: the main button continues the narration, and the secondary one
// removes it. The visible text, the title and the accessible name all use the same formatted
// clock, so they cannot disagree.
FooterElement narrationChip(double seconds) {
    FooterElement chip;
    chip.kind = Kind::narrationChip;
    chip.seconds = seconds;
    chip.text = ClipReview::formatClock(seconds);
    chip.fontSize = 13.5;
    chip.monospacedDigits = true;
    chip.button.title = chip.text;
    chip.button.glyph = GlimmetGlyph::narrate;
    chip.button.accessibleName = QStringLiteral("Continue narration, ") + chip.text;
    chip.button.help = QStringLiteral("Continue narration from end  N");
    chip.button.command = FooterCommand::action(QStringLiteral("n"));
    chip.secondary.glyph = GlimmetGlyph::close;
    chip.secondary.accessibleName = QStringLiteral("Remove narration");
    chip.secondary.help = platformText(QStringLiteral("Remove narration  ⇧N"));
    // Action strings are case-sensitive here: capital "N" removes the narration, while the "n"
    // above continues it.
    chip.secondary.command = FooterCommand::action(QStringLiteral("N"));
    return chip;
}

// Looks only at the name, not the contents. The comparison is case-sensitive and uses what follows
// the last dot, so "a.b.png" matches and "shot.PNG" does not.
bool isPngFile(const QString& file) { return !file.isEmpty() && QFileInfo(file).suffix() == QStringLiteral("png"); }

}  // namespace glimmet::captureControls
