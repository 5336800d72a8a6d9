#include "workspace/HeaderBarStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString HeaderBarStandIn::title() const { return pageName(workspace().studio().page()); }

// As tall as the header's spring stands, so the bar moves with the shell.
QSize HeaderBarStandIn::sizeHint() const {
    const auto header = workspace().studio().barSprings().header();
    return {980, int(header.value_or(workspace().layout().header))};
}

}  // namespace glimmet
