#include "workspace/ShelfViewStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"
#include "store/Thought.h"

namespace glimmet {

QString ShelfViewStandIn::title() const {
    switch (workspace().studio().page()) {
        case Page::recent: return QStringLiteral("Shared");
        case Page::trash: return QStringLiteral("Trash");
        default: return QStringLiteral("Shelf");
    }
}

QStringList ShelfViewStandIn::lines() const {
    QStringList titles;
    for (const Thought& thought : workspace().studio().displayed()) titles << thought.title();
    return titles.mid(0, 6);
}

}  // namespace glimmet
