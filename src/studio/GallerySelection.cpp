/*
 * Computes gallery selections without side effects: each function takes the displayed ids and the
 * old selection by value and returns the new one, which the caller has to store. Extending moves
 * keep an anchor; clicks and plain moves drop it, so the next range starts from the focus.
 */
#include "studio/GallerySelection.h"

#include <algorithm>

namespace glimmet {

namespace {

// Both ends are included and may come in either order, but must be valid indexes: 4 and 2 give
// cards 2, 3 and 4.
QSet<QUuid> range(const QList<QUuid>& shown, qsizetype from, qsizetype to) {
    QSet<QUuid> ids;
    for (qsizetype i = std::min(from, to); i <= std::max(from, to); ++i) ids.insert(shown.at(i));
    return ids;
}

}  // namespace

GallerySelection movedSelection(const QList<QUuid>& shown, GallerySelection s, int step, bool clamp, bool extend) {
    if (shown.isEmpty()) return s;
    const qsizetype count = shown.size();
    // A focus that is not displayed gives -1, raised to 0, so the move counts from the first card.
    const qsizetype p = std::max<qsizetype>(shown.indexOf(s.selected), 0);
    qsizetype t = 0;
    if (clamp) {
        t = p + step < 0 ? 0 : std::min<qsizetype>(p + step, count - 1);
    } else {
        // The remainder keeps the sign of its left side, hence the added count: with 5 cards,
        // position 0 and step -1 give -1, then 4, the last card.
        t = ((p + step) % count + count) % count;
    }
    if (extend) {
        // The first extending move pins the old focus; later ones keep it, so the range can shrink
        // again.
        if (s.anchor.isNull()) s.anchor = s.selected;
        const qsizetype anchored = shown.indexOf(s.anchor);
        const qsizetype a = (s.anchor.isNull() || anchored < 0) ? p : anchored;
        s.picked = range(shown, a, t);
    } else {
        s.anchor = {};
        s.picked = {shown.at(t)};
    }
    s.selected = shown.at(t);
    return s;
}

GallerySelection clickedSelection(const QList<QUuid>& shown, GallerySelection s, const QUuid& id, bool extend,
                                  bool toggle) {
    s.anchor = {};
    const qsizetype at = shown.indexOf(id);
    if (at < 0) return s;
    const qsizetype focus = s.selected.isNull() ? -1 : shown.indexOf(s.selected);
    if (extend && focus >= 0) {
        // Adds to the earlier picks, where a keyboard range replaces them.
        s.picked.unite(range(shown, focus, at));
        s.selected = id;
        return s;
    }
    if (toggle) {
        if (s.picked.contains(id)) {
            s.picked.remove(id);
            if (s.selected == id) {
                // The focus goes to the first remaining picked card in display order.
                s.selected = {};
                for (const QUuid& candidate : shown) {
                    if (s.picked.contains(candidate)) {
                        s.selected = candidate;
                        break;
                    }
                }
                // Reached when the remaining picks are not displayed; a set has no order, so which
                // one gets the focus is arbitrary.
                if (s.selected.isNull() && !s.picked.isEmpty()) s.selected = *s.picked.cbegin();
            }
        } else {
            s.picked.insert(id);
            s.selected = id;
        }
        return s;
    }
    s.selected = id;
    s.picked = {id};
    return s;
}

GallerySelection allSelected(const QList<QUuid>& shown, GallerySelection s) {
    if (shown.isEmpty()) return s;
    s.anchor = {};
    s.picked = QSet<QUuid>(shown.begin(), shown.end());
    if (s.selected.isNull()) s.selected = shown.first();
    return s;
}

Page cycledGallery(Page current, int step) {
    static const Page order[] = {Page::shelf, Page::recent, Page::trash};
    const int position = current == Page::trash ? 2 : current == Page::recent ? 1 : 0;
    return order[((position + step) % 3 + 3) % 3];
}

}  // namespace glimmet
