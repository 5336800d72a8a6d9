#pragma once

#include "kit/GlimmetGlyph.h"
#include "studio/Page.h"

#include <QString>

#include <optional>

namespace glimmet {

// What the copy-or-save button at the end of the gallery and editor footers reads.
struct PrimaryActionState {
    Page page = Page::home;
    int idCount = 0;
    // The selected thought exists and already lies on the Shelf.
    bool selectedOnShelf = false;
    CopyModifier modifier = CopyModifier::none;
    bool marks = false;
    bool editorOpen = false;
    bool narrating = false;
    bool inlineDock = false;
    bool includeAgentDetails = false;
    QString copyButtonLabel;
    QString defaultCopyLabel;

    bool operator==(const PrimaryActionState&) const = default;
};

struct PrimaryActionLook {
    QString title;
    std::optional<GlimmetGlyph> glyph;
    std::optional<QString> keycap;
    QString help;
    bool canSave = false;
    bool shiftPreview = false;

    bool operator==(const PrimaryActionLook&) const = default;
};

PrimaryActionLook primaryActionLook(const PrimaryActionState& s);

enum class PrimaryClick { save, copy, alternateCopy };
// A click saves with the shift preview on, or when saving is allowed and exactly Shift is held
// (`modifiers` masked as the key handling masks them); otherwise it copies, the alternate copy when the
// option preview is on and there are marks.
PrimaryClick primaryClick(bool shiftPreview, bool canSave, unsigned modifiers, CopyModifier modifier, bool marks);

}  // namespace glimmet
