/*
 * Works out which page and selection remain once thoughts are gone, by comparing the old focus
 * with what is shown now.
 */
#include "studio/CleanupSelection.h"

namespace glimmet {

CleanupSelection selectionAfterCleanup(Page page, const QList<QUuid>& shown, const QUuid& selected,
                                       const QSet<QUuid>& picked) {
    if (!isGalleryPage(page)) return {page, selected, picked};
    if (!shown.isEmpty()) {
        // The picked set is passed on as it came, without being compared with the shown list.
        if (!selected.isNull() && shown.contains(selected)) return {page, selected, picked};
        return {page, shown.first(), {shown.first()}};
    }
    return {page == Page::shelf ? Page::home : page, {}, {}};
}

}  // namespace glimmet
