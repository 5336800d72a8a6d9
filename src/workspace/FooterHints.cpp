/*
 * Turns a FooterState into the row of elements the footer shows. footer() picks a builder by mode;
 * the builders for shortcuts, gallery, trash, editor and connect are here, while the take and
 * capture rows come from captureControls. The result is plain data: a button carries its command
 * as a value and nothing is run here. The state is only read and the rows compare by value, so the
 * same state gives an equal row.
 */
#include "workspace/FooterHints.h"

#include "platform/PlatformText.h"
#include "workspace/CaptureControls.h"

#include <cmath>

namespace glimmet::footerHints {

namespace {

using Kind = FooterElement::Kind;
using CommandKind = FooterCommand::Kind;

// Glyph, enabled and loading keep their defaults; callers set them on the returned value where
// they need others.
FooterButton button(const QString& title, std::optional<QString> keycap, ActionEmphasis emphasis,
                    const FooterCommand& command, const QString& help = {}) {
    FooterButton b;
    b.title = title;
    b.keycap = std::move(keycap);
    b.emphasis = emphasis;
    b.command = command;
    b.help = help;
    return b;
}

FooterElement hint(const QString& text, qreal size, bool digits = false, const QString& accessible = {}) {
    FooterElement e;
    e.kind = Kind::hint;
    e.text = text;
    e.fontSize = size;
    e.monospacedDigits = digits;
    // A hint has no button, but the name for assistive technology is carried in the button part of
    // the element. Left empty, it gives none of its own.
    e.button.accessibleName = accessible;
    return e;
}

FooterElement primaryAction(const FooterState& s, bool enabled) {
    const PrimaryActionLook look = primaryActionLook(s.primary);
    FooterElement e;
    e.kind = Kind::primaryAction;
    e.button = FooterButton::of(look.title, look.glyph, look.keycap, ActionEmphasis::prominent);
    e.button.help = look.help;
    e.button.enabled = enabled;
    e.button.command = FooterCommand::of(CommandKind::primary);
    // The command keeps what the button showed when the row was built, because the choice between
    // copy and save is made only at the click.
    e.button.command.shiftPreview = look.shiftPreview;
    e.button.command.canSave = look.canSave;
    return e;
}

FooterElement gap() { return FooterElement::gapOf(8); }

QList<FooterElement> shortcuts(const FooterState& s) {
    QList<FooterElement> row;
    row << FooterElement::ofButton(button(QStringLiteral("All Shortcuts"), platformText(QStringLiteral("⌘,")),
                                          ActionEmphasis::regular,
                                          FooterCommand::of(CommandKind::openSettings, QStringLiteral("shortcuts"))));
    row << gap();
    // The arrows alone would read badly aloud, so the accessible name spells out what they do.
    row << hint(QStringLiteral("↑ ↓"), 12, false, QStringLiteral("Use Tab or the arrow keys to select a shortcut"));
    // Recording a new chord takes precedence: with a shortcut highlighted and a change under way
    // the row offers Cancel, not Run. Done appears only when neither holds.
    if (!s.highlightedShortcut.isEmpty() && !s.changingShortcut) {
        row << FooterElement::ofButton(button(QStringLiteral("Run"), QStringLiteral("↩"), ActionEmphasis::prominent,
                                              FooterCommand::of(CommandKind::runShortcut, s.highlightedShortcut)));
    } else if (s.changingShortcut) {
        // Only ends the recording of a new chord; the panel stays.
        row << FooterElement::ofButton(button(QStringLiteral("Cancel"), QStringLiteral("Esc"),
                                              ActionEmphasis::prominent,
                                              FooterCommand::of(CommandKind::stopChangingShortcut)));
    } else {
        row << FooterElement::ofButton(button(QStringLiteral("Done"), QStringLiteral("Esc"), ActionEmphasis::prominent,
                                              FooterCommand::action(QStringLiteral("back"))));
    }
    return row;
}

QList<FooterElement> gallery(const FooterState& s) {
    QList<FooterElement> row;
    // The count appears from two selected captures on, since a single one needs no number. The key
    // makes "2 selected" and "3 selected" the same control, so a changed number does not count as
    // a new element coming in.
    if (s.idCount >= 2) {
        FooterElement count = hint(QStringLiteral("%1 selected").arg(s.idCount), 11.5, true);
        count.key = QStringLiteral("selectionCount");
        count.transition = FooterElement::Transition::fadeAndScale;
        row << count;
    }
    row << gap();
    FooterButton open = button(QStringLiteral("Open"), QStringLiteral("Space"), ActionEmphasis::regular,
                               FooterCommand::of(CommandKind::open));
    // Open needs one particular capture, while the primary action needs only a non-empty
    // selection. Without `selected` the id stays null and the button is disabled.
    open.enabled = s.selected.has_value();
    if (s.selected) open.command.id = *s.selected;
    row << FooterElement::ofButton(open) << primaryAction(s, s.idCount > 0);
    return row;
}

QList<FooterElement> trash(const FooterState& s) {
    FooterButton empty =
        button(QStringLiteral("Empty"), std::nullopt, ActionEmphasis::regular,
               FooterCommand::of(CommandKind::emptyTrash), QStringLiteral("Empty Trash (undoable with Z)"));
    // Empty depends on whether the trash shows anything, Restore on whether something is selected.
    // With five captures shown and none selected, Empty is enabled and Restore is not.
    empty.enabled = !s.displayedEmpty;
    FooterButton restore = button(QStringLiteral("Restore"), platformText(QStringLiteral("⇧↩")),
                                  ActionEmphasis::prominent, FooterCommand::of(CommandKind::saveToShelf),
                                  platformText(QStringLiteral("Restore selected to Shelf  ⇧↩ · Press ↩ to copy")));
    restore.glyph = GlimmetGlyph::restore;
    restore.enabled = s.idCount > 0;
    return {FooterElement::ofButton(empty), gap(), FooterElement::ofButton(restore)};
}

// Builds the row for a plain screenshot or, when `editorOpen` is set, for an open clip, which gets
// playback controls too. The footer gives this row a spacing of 0, so the distances come from the
// gaps and from the inset of the controls.
QList<FooterElement> editor(const FooterState& s) {
    QList<FooterElement> row;
    // The chip needs both an open editor and at least one voice; in the other cases the row offers
    // Narrate.
    if (s.editorOpen && s.voiceCount >= 1) {
        row << captureControls::narrationChip(chipDuration(s.lastSpeechEnd));
    } else {
        // A plain screenshot names its key; a recording's N also starts its narration but shows no cap.
        FooterButton narrate =
            button(QStringLiteral("Narrate"), s.editorOpen ? std::nullopt : std::optional(QStringLiteral("N")),
                   ActionEmphasis::regular, FooterCommand::action(QStringLiteral("n")),
                   QStringLiteral("Narrate & draw over this capture  N"));
        narrate.glyph = GlimmetGlyph::narrate;
        row << FooterElement::ofButton(narrate);
    }
    // Without the inline dock the controls stand between two flexible gaps. With it the first gap
    // is dropped, and the controls follow the narration control directly, set off by an inset of
    // 8.
    if (!s.inlineDock) row << gap();
    if (s.editorOpen) {
        FooterElement controls = FooterElement::space(Kind::playbackControls, s.inlineDock ? 8 : 0);
        controls.editor = s.editor;
        row << controls;
    }
    row << gap() << primaryAction(s, true);
    return row;
}

QList<FooterElement> connect(const FooterState& s) {
    // The order of the tests matters: pairing over USB comes before a pending device choice, and
    // the shelf row is left for when neither applies. The leading gap pushes Back to the trailing
    // end.
    if (s.pairingOverUSB) {
        FooterButton back = button(QStringLiteral("Back to USB"), QStringLiteral("Esc"), ActionEmphasis::regular,
                                   FooterCommand::action(QStringLiteral("back")));
        back.glyph = GlimmetGlyph::back;
        return {gap(), FooterElement::ofButton(back)};
    }
    // This row has no gap, so its two buttons are centred.
    if (s.usbChoicePending || s.devBoostSelected || s.devBoostNeedsChoice) {
        FooterButton shot = button(QStringLiteral("Screenshot"), QStringLiteral("S"), ActionEmphasis::prominent,
                                   FooterCommand::action(QStringLiteral("s")), QStringLiteral("Take screenshot  S"));
        shot.glyph = GlimmetGlyph::screenshot;
        const bool usb = s.usbChoicePending;
        // A launch under way decides the title first, then a pending USB choice. The glyph and the
        // help follow the USB test alone, so while launching without USB the button reads
        // "Opening…" beside the iPhone glyph. The command is the same "r" in each case.
        FooterButton second =
            button(s.launching ? QStringLiteral("Opening…")
                   : usb       ? QStringLiteral("Record")
                               : QStringLiteral("Open iPhone"),
                   QStringLiteral("R"), ActionEmphasis::regular, FooterCommand::action(QStringLiteral("r")),
                   usb ? QStringLiteral("Record screen  R") : QStringLiteral("Launch Glimmet Companion on iPhone  R"));
        second.glyph = usb ? GlimmetGlyph::record : GlimmetGlyph::iphone;
        second.loading = s.launching;
        return {FooterElement::ofButton(shot), FooterElement::ofButton(second)};
    }
    FooterButton shelf =
        button(s.shelfCount <= 0 ? QStringLiteral("Shelf") : QStringLiteral("Shelf (%1)").arg(s.shelfCount),
               QStringLiteral("1"), ActionEmphasis::regular, FooterCommand::of(CommandKind::browse),
               QStringLiteral("Browse saved captures  1"));
    shelf.glyph = GlimmetGlyph::shelf;
    shelf.command.page = Page::shelf;
    FooterButton code =
        s.hasInvitation
            ? button(s.revealCode ? QStringLiteral("Hide Code") : QStringLiteral("Manual Code"), QStringLiteral("P"),
                     ActionEmphasis::regular, FooterCommand::action(QStringLiteral("p")),
                     QStringLiteral("Show or hide manual pairing code  P"))
            : button(QStringLiteral("Shortcuts"), QStringLiteral("?"), ActionEmphasis::regular,
                     FooterCommand::action(QStringLiteral("?")));
    return {FooterElement::ofButton(shelf), gap(), FooterElement::ofButton(code)};
}

}  // namespace

// NaN needs its own test because comparing it with 0 is false, so it would otherwise be returned
// as it is.
double chipDuration(double lastSpeechEnd) { return std::isnan(lastSpeechEnd) || lastSpeechEnd < 0 ? 0 : lastSpeechEnd; }

FooterRowContent footer(const FooterState& s) {
    using Row = FooterRowContent::Row;
    // Modes that share a Row value, such as live and finishingClip, count as one row whose
    // elements change one by one; a different Row value replaces the whole row. A new mode
    // therefore needs both a builder and a deliberate choice of Row.
    switch (s.mode) {
        case FooterMode::shortcuts: return {shortcuts(s), 8, Row::shortcuts};
        case FooterMode::chooseDevice:
            return {{hint(QStringLiteral("Press 1–9 or click to choose"), 11.5), gap(),
                     FooterElement::ofButton(button(QStringLiteral("Cancel"), QStringLiteral("Esc"),
                                                    ActionEmphasis::regular,
                                                    FooterCommand::action(QStringLiteral("back"))))},
                    8,
                    Row::chooseDevice};
        case FooterMode::recording:
        // Spacing 0, unlike the 8 of most rows, leaves the distances to the elements that
        // captureControls returns.
        case FooterMode::narrating: return {captureControls::takeActions(s), 0, Row::take};
        case FooterMode::startingRecording:
        case FooterMode::capturingScreenshot:
        case FooterMode::finishingClip:
        case FooterMode::live: return {captureControls::captureActions(s), 8, Row::capture};
        case FooterMode::recent:
        case FooterMode::shelf: return {gallery(s), 8, Row::gallery};
        case FooterMode::trash: return {trash(s), 8, Row::trash};
        case FooterMode::editor: return {editor(s), 0, Row::editor};
        case FooterMode::connect: return {connect(s), 8, Row::connect};
    }
    // Reached only by a value outside the cases above; it gives a row with no elements.
    return {};
}

}  // namespace glimmet::footerHints
