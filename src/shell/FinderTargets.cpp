/*
 * Picks the existing files to reveal for the controller's current page: the open file in the
 * editor, or the files of the chosen thoughts in the gallery.
 */
#include "shell/FinderTargets.h"

#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QFileInfo>

namespace glimmet {

QStringList finderTargets(const Studio& studio) {
    if (studio.page() == Page::editor) {
        const QString file = studio.currentFile();
        if (!file.isEmpty() && QFileInfo::exists(file)) return {file};
        return {};
    }
    const QSet<QUuid> chosen = studio.ids();
    if (!studio.inGallery() || chosen.isEmpty()) return {};
    QStringList files;
    // Walking the store instead of the chosen set gives the files in store order, and chosen ids
    // no longer in the store drop out.
    for (const Thought& thought : studio.shelf().thoughts()) {
        if (!chosen.contains(thought.id)) continue;
        for (const QString& name : thought.files) {
            // Names from the manifest become paths only through the store's bare-name rule.
            const auto path = studio.shelf().fileURL(QFileInfo(name).fileName());
            if (path && QFileInfo::exists(*path)) files << *path;
        }
    }
    return files;
}

}  // namespace glimmet
