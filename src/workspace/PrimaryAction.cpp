/*
 * Decides how the copy-or-save button looks and what a click on it does, as pure functions of the
 * state passed in. The look reports whether saving is allowed and whether the shift preview is on,
 * the same two facts the click decision takes as arguments.
 */
#include "workspace/PrimaryAction.h"

#include "platform/PlatformText.h"
#include "platform/Screens.h"

namespace glimmet {

PrimaryActionLook primaryActionLook(const PrimaryActionState& s) {
    PrimaryActionLook look;
    // The recent page can save at any time, the editor only while its thought is not yet on the
    // Shelf.
    look.canSave = s.page == Page::recent || (s.page == Page::editor && !s.selectedOnShelf);
    look.shiftPreview = look.canSave && s.modifier == CopyModifier::shift;
    if (look.shiftPreview) {
        // Only the recent page counts: 3 ids read "Save 3", while one id or the editor reads "Save
        // to Shelf".
        look.title = s.page == Page::recent && s.idCount >= 2 ? QStringLiteral("Save %1").arg(s.idCount)
                                                              : QStringLiteral("Save to Shelf");
        look.glyph = GlimmetGlyph::shelf;
        look.keycap = platformText(QStringLiteral("⇧↩"));
    } else {
        look.title = s.copyButtonLabel;
        if (s.modifier == CopyModifier::option && s.marks) {
            // With an editor open the option key's meaning shows in the editor's own controls.
            if (!s.editorOpen || s.narrating || s.inlineDock) look.keycap = platformText(QStringLiteral("⌥↩"));
        } else {
            look.keycap = QStringLiteral("↩");
        }
    }
    // The tooltip lists the available actions whatever modifier is held.
    look.help = s.defaultCopyLabel + QStringLiteral("  ↩");
    if (s.marks)
        look.help +=
            QStringLiteral(" · ") +
            (s.includeAgentDetails ? QStringLiteral("Copy Without Details") : QStringLiteral("Copy for Agent")) +
            platformText(QStringLiteral("  ⌥↩"));
    if (look.canSave) look.help += platformText(QStringLiteral(" · Save to Shelf  ⇧↩"));
    return look;
}

PrimaryClick primaryClick(bool shiftPreview, bool canSave, unsigned modifiers, CopyModifier modifier, bool marks) {
    // Saving is tested first, so it wins over the option preview.
    if (shiftPreview || (canSave && (modifiers & kModifierMask) == kModifierShift)) return PrimaryClick::save;
    return modifier == CopyModifier::option && marks ? PrimaryClick::alternateCopy : PrimaryClick::copy;
}

}  // namespace glimmet
