/*
 * Titles the pill by one flag: anything not shelved reads as copied, whatever the other flags say.
 */
#include "workspace/PillBarStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString PillBarStandIn::title() const {
    return workspace().studio().pillShelved() ? QStringLiteral("Saved to Shelf") : QStringLiteral("Copied");
}

}  // namespace glimmet
