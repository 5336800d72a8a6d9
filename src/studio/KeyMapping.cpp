/*
 * Translates a key press and a snapshot of the controller's state into a KeyOutcome, without
 * carrying anything out. mapKey chooses one handler by mode, and within a handler the first
 * matching test decides, so the order of the tests is part of the behaviour. An outcome can let
 * the key pass on, swallow it silently, or swallow it and list steps to run. The window gate is
 * separate: mapKey does not check it, so a caller has to ask islandTakesKey first.
 */
#include "studio/KeyMapping.h"

#include "platform/KeyCodes.h"
#include "platform/Screens.h"

namespace glimmet {

namespace {

KeyOutcome pass() { return {}; }
KeyOutcome consume(QList<KeyStep> steps = {}) { return {true, std::move(steps)}; }
KeyOutcome run(const QString& id) { return consume({KeyStep{KeyAction::run, id, 0, false}}); }
KeyStep step(KeyAction action, int amount = 0) { return KeyStep{action, {}, amount, false}; }

bool isDeleteOrEscape(const KeyPress& p) { return p.keyCode == keycode::kDelete || p.keyCode == keycode::kEscape; }

KeyOutcome recordingShortcut(const KeyPress& p) {
    // Tested whatever the modifiers are, so no chord can be recorded with Delete or Escape.
    if (isDeleteOrEscape(p)) return consume({step(KeyAction::stopChangingShortcut)});
    return consume({step(KeyAction::recordChord)});
}

KeyOutcome helpPanel(const KeyPress& p, const KeyContext& c) {
    const unsigned m = p.modifiers;
    if (m == kModifierCommand && p.key() == QStringLiteral(","))
        return consume({step(KeyAction::openShortcutsSettings)});
    // Tab and the arrows are matched before any repeat check, so holding them keeps the highlight
    // moving.
    if (p.keyCode == keycode::kTab && (m == 0 || m == kModifierShift))
        return consume(
            {step(KeyAction::clearCopyPreview), step(KeyAction::moveShortcut, m == kModifierShift ? -1 : 1)});
    if ((p.keyCode == keycode::kDown || p.keyCode == keycode::kUp) && m == 0)
        return consume({step(KeyAction::moveShortcut, p.keyCode == keycode::kDown ? 1 : -1)});
    // Repeats are excluded because "?" also has a meaning in normal mode: still held down when the
    // panel appears, it would run "back" here.
    if (!p.isRepeat && (isDeleteOrEscape(p) || p.key() == QStringLiteral("?"))) return run(QStringLiteral("back"));
    if (p.isReturn() && m == 0 && !p.isRepeat)
        return c.hasHighlightedShortcut ? consume({step(KeyAction::runHighlightedShortcut)})
                                        : run(QStringLiteral("back"));
    // Swallowing the rest keeps keys from acting on the page while the panel is open.
    return consume();
}

KeyOutcome deviceChooser(const KeyPress& p, const KeyContext& c) {
    if (p.isRepeat || p.modifiers != 0) return consume();
    if (isDeleteOrEscape(p)) return consume({step(KeyAction::closeChooser)});
    bool ok = false;
    const int n = p.charactersIgnoringModifiers.toInt(&ok);
    // Rejecting numbers below 1 keeps n - 1 a valid index in the lookups below.
    if (!ok || n < 1) return consume();
    // The USB list is asked first, and a number beyond its end falls through to the other list.
    // With one USB device and three tool devices, both awaiting a choice, "2" picks the second
    // tool device.
    if (c.usbNeedsChoice && c.usbDeviceIDs.size() >= n)
        return consume({KeyStep{KeyAction::chooseUSBDevice, c.usbDeviceIDs.at(n - 1), 0, false}});
    if (c.toolNeedsChoice && c.toolDeviceIDs.size() >= n)
        return consume({KeyStep{KeyAction::chooseToolDevice, c.toolDeviceIDs.at(n - 1), 0, false}});
    return consume();
}

KeyOutcome writingNote(const KeyPress& p) {
    // Return ends the edit with any modifier, so it cannot add a line to the note; other keys pass
    // on to the text.
    if (p.isReturn() || p.keyCode == keycode::kEscape) return consume({step(KeyAction::endWriting)});
    return pass();
}

KeyOutcome normal(const KeyPress& p, const KeyContext& c) {
    // Modifiers are mostly compared for equality, so an extra one held down makes a shortcut miss
    // rather than match loosely.
    const unsigned m = p.modifiers;
    const QString key = p.key();
    const bool gallery = isGalleryPage(c.page);

    // 1. Holding an arrow repeats the move; any other key acts once.
    if (p.isRepeat && !p.isArrow()) return consume();
    // 2.
    if (m == kModifierCommand && key == QStringLiteral("z")) return run(QStringLiteral("z"));
    // 3. A capture or narration under way.
    if (c.busy || c.narrating) {
        // Passing modified keys on here keeps the Command shortcuts further down from acting
        // during a capture; Command+Z still works because it is tested earlier.
        if (m != 0) return pass();
        if (p.isReturn()) return run(QStringLiteral("enter"));
        if (p.keyCode == keycode::kEscape) return run(QStringLiteral("escape"));
        // Narration takes precedence when both flags are set: Space then controls playback.
        if (p.keyCode == keycode::kSpace)
            return c.narrating ? consume({step(KeyAction::toggleEditorPlayback)}) : run(QStringLiteral("space"));
        if (key == QStringLiteral("r") || key == QStringLiteral("n") || key == QStringLiteral("z") ||
            key == QStringLiteral("x"))
            return run(key);
        return consume();
    }
    // 4. and 5.
    if (p.keyCode == keycode::kDelete && m == kModifierCommand)
        return run(c.editingDraft ? QStringLiteral("discard") : QStringLiteral("delete"));
    // Deletes only for a draft of two or more files on the editor page. Otherwise no later rule
    // accepts this combination, and it passes on at step 9.
    const bool shiftCommandDelete = p.keyCode == keycode::kDelete && m == (kModifierShift | kModifierCommand);
    if (shiftCommandDelete && c.editingDraft && c.page == Page::editor && c.selectedFileCount >= 2)
        return run(QStringLiteral("delete"));
    // 6.
    if (m == kModifierCommand) {
        if (key == QStringLiteral("i")) return consume({step(KeyAction::showImport)});
        if (key == QStringLiteral("o")) return consume({step(KeyAction::revealInFinder)});
        if (key == QStringLiteral(",")) return consume({step(KeyAction::openGeneralSettings)});
        // Where a condition fails, the Command shortcuts here pass the key on instead of
        // swallowing it, so something else can still use it.
        if (key == QStringLiteral("e")) return c.phaseIdle ? pass() : consume({step(KeyAction::disconnect)});
        if (key == QStringLiteral("a")) return gallery ? run(QStringLiteral("selectAll")) : pass();
        if (key == QStringLiteral("c")) return c.canCopy ? run(QStringLiteral("c")) : pass();
        if (key == QStringLiteral("s")) return c.canCopy ? run(QStringLiteral("shelfSave")) : pass();
        return pass();
    }
    // 7.
    if (p.isReturn() && m == kModifierOption && c.canCopy) return run(QStringLiteral("alternateCopy"));
    // 8. Trim keys, with shift and option applied to the typed character.
    if (c.editorOpen && !(m & (kModifierControl | kModifierCommand)) &&
        (p.characters == QStringLiteral("[") || p.characters == QStringLiteral("]") ||
         p.characters == QStringLiteral("\\")))
        return run(p.characters);
    // 9.
    if (m & ~static_cast<unsigned>(kModifierShift)) return pass();

    // From here on m is either 0 or Shift alone. The trim keys had to come earlier because some
    // keyboard layouts need Option to type a bracket.
    const bool shift = m == kModifierShift;
    QList<KeyStep> steps;
    // 10. Moving with shift held must not leave the shift copy preview on.
    if (shift && (p.isArrow() || p.keyCode == keycode::kTab)) steps.append(step(KeyAction::clearCopyPreview));

    // 11. Arrows.
    if (p.isArrow()) {
        const bool vertical = p.keyCode == keycode::kUp || p.keyCode == keycode::kDown;
        const int d = (p.keyCode == keycode::kLeft || p.keyCode == keycode::kUp) ? -1 : 1;
        if (gallery) {
            if (vertical && c.selectedDisplayedIndex) {
                // A row holds three cards, so a vertical move is 3 places. A target outside the
                // list is swallowed, because the clamped move would slip into another column: from
                // index 4 of 7 cards, down aims at 7 and would end at 6.
                const int target = *c.selectedDisplayedIndex + 3 * d;
                if (target < 0 || target >= c.displayedCount) return consume(steps);
            }
            steps.append(KeyStep{KeyAction::moveSelection, {}, vertical ? 3 * d : d, shift});
            return consume(steps);
        }
        // Not consumed, yet the steps may hold clearCopyPreview when Shift is down, so the caller
        // has to run the steps of a passed key as well.
        if (vertical || c.page != Page::editor) return {false, steps};
        if (shift && c.editorOpen) {
            steps.append(step(KeyAction::seekEditor, d));
        } else {
            steps.append(
                KeyStep{KeyAction::run, d < 0 ? QStringLiteral("previous") : QStringLiteral("next"), 0, false});
        }
        return consume(steps);
    }

    // 12. The remaining keys.
    auto runAfter = [&steps](const QString& id) {
        // Return and Tab go through here to keep the steps gathered so far; Shift+Tab clears the
        // copy preview before it runs "backtab". The keys below can use run() directly, since
        // steps is filled only for arrows and Tab.
        steps.append(KeyStep{KeyAction::run, id, 0, false});
        return KeyOutcome{true, steps};
    };
    if (p.isReturn()) return runAfter(shift ? QStringLiteral("shelfSave") : QStringLiteral("enter"));
    if (p.keyCode == keycode::kTab) return runAfter(shift ? QStringLiteral("backtab") : QStringLiteral("tab"));
    if (p.keyCode == keycode::kSpace) {
        if (gallery) return run(QStringLiteral("open"));
        if (c.editorOpen) return run(QStringLiteral("space"));
        return pass();
    }
    if (p.keyCode == keycode::kDelete) return run(QStringLiteral("back"));
    if (p.keyCode == keycode::kEscape) return run(QStringLiteral("escape"));
    // Has to precede the Shift branch, which passes on everything but "n": many layouts type "?"
    // with Shift.
    if (key == QStringLiteral("?")) return run(key);
    if (shift) {
        // The upper-case id keeps this command apart from the plain "n" in the list below.
        if (key == QStringLiteral("n") && c.page == Page::editor) return run(QStringLiteral("N"));
        return pass();
    }
    static const QStringList letters = {"1", "2", "3", "d", "m", "p", "o", "s", "r",
                                        "f", "n", "t", "w", "x", "c", "h", "z"};
    if (letters.contains(key)) return run(key);
    return pass();
}

}  // namespace

bool islandTakesKey(const KeyPress& press, const KeyGate& gate) {
    return press.kind == KeyPress::Kind::down && gate.windowExists && gate.windowVisible && !gate.dismissing &&
           !gate.sheetAttached && gate.appActive && !gate.otherWindowKey;
}

KeyOutcome mapKey(const KeyPress& press, const KeyContext& context) {
    if (press.kind != KeyPress::Kind::down) return pass();
    // Comes first so that a key pressed for a new chord is recorded even while the panel or
    // chooser is open.
    if (context.changingShortcut) return recordingShortcut(press);
    if (context.shortcuts) return helpPanel(press, context);
    if (context.chooserOpen) return deviceChooser(press, context);
    if (context.writing) return writingNote(press);
    return normal(press, context);
}

CopyModifier copyModifierFor(unsigned modifiers) {
    // Masking drops other flag bits that would defeat the equality tests; Shift and Option
    // together match neither and give none.
    const unsigned m = modifiers & kModifierMask;
    if (m == kModifierShift) return CopyModifier::shift;
    if (m == kModifierOption) return CopyModifier::option;
    return CopyModifier::none;
}

}  // namespace glimmet
