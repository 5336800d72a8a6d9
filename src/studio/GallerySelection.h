#pragma once

#include "studio/Page.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace glimmet {

// The selection of a gallery page: the focused card, the picked cards and the fixed end of a keyboard
// range. Null ids mean none.
struct GallerySelection {
    QUuid selected;
    QSet<QUuid> picked;
    QUuid anchor;

    bool operator==(const GallerySelection&) const = default;
};

// Keyboard movement over the displayed cards (three to a row): clamped at the ends, or wrapping by one
// without clamp; with extend the picked cards become the range from the anchor to the new focus.
GallerySelection movedSelection(const QList<QUuid>& shown, GallerySelection selection, int step, bool clamp,
                                bool extend);
// A pointer click on a card: shift extends from the focus, command toggles, else the card alone.
GallerySelection clickedSelection(const QList<QUuid>& shown, GallerySelection selection, const QUuid& id, bool extend,
                                  bool toggle);
// Every displayed card picked; the focus goes to the first card only when there was none.
GallerySelection allSelected(const QList<QUuid>& shown, GallerySelection selection);
// The gallery page `step` places away in the order Shelf, Shared, Trash, wrapping around.
Page cycledGallery(Page current, int step);

}  // namespace glimmet
