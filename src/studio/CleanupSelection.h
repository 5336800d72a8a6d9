#pragma once

#include "studio/Page.h"

#include <QList>
#include <QSet>
#include <QUuid>

namespace glimmet {

// Page and gallery selection after a purge or a clear took thoughts away.
struct CleanupSelection {
    Page page = Page::home;
    QUuid selected;
    QSet<QUuid> picked;

    bool operator==(const CleanupSelection&) const = default;
};

// On a gallery page showing `shown` now: a focus still listed keeps the selection as it is, else the
// first listed card takes it alone; an emptied page selects nothing, and an emptied Shelf gives way
// to the home page. Other pages keep what they have.
CleanupSelection selectionAfterCleanup(Page page, const QList<QUuid>& shown, const QUuid& selected,
                                       const QSet<QUuid>& picked);

}  // namespace glimmet
