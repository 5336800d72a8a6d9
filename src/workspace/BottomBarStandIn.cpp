/*
 * Gives the placeholder its footer mode's name and a height of 64 plus the dock's current spring
 * value or, without one, the layout's.
 */
#include "workspace/BottomBarStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString BottomBarStandIn::title() const { return footerModeName(workspace().footerMode()); }

QSize BottomBarStandIn::sizeHint() const {
    const auto dock = workspace().studio().barSprings().dock();
    return {980, 64 + int(dock.value_or(workspace().layout().dock))};
}

}  // namespace glimmet
