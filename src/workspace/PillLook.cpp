/*
 * Gathers the studio's flags into one plain state and picks a single badge from it, so callers can
 * compare and draw without asking the studio again.
 */
#include "workspace/PillLook.h"

#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

namespace glimmet {

// The order is the rule: three copied files show the check, not the number 3.
PillBadge pillBadge(const PillState& s) {
    if (s.preparing) return PillBadge::spinner;
    if (s.shelved) return PillBadge::shelf;
    if (s.copied) return PillBadge::check;
    if (s.count >= 2) return PillBadge::count;
    return PillBadge::none;
}

PillState pillStateOf(const Studio& studio) {
    PillState s;
    s.preparing = studio.pillPreparing();
    s.agentCopy = !studio.agentIDs().isEmpty();
    s.agentCopyFailed = studio.agentCopyFailed();
    s.retryCopy = studio.pillRetryCopy();
    s.shelved = studio.pillShelved();
    s.copied = studio.pillCopied();
    s.hasAgentPackage = studio.agentPackage().has_value();
    // Without a saved thought that has files, the count keeps its default.
    if (!studio.savedID().isNull())
        if (const auto thought = studio.shelf().item(studio.savedID()); thought && !thought->files.isEmpty())
            s.count = int(thought->files.size());
    return s;
}

}  // namespace glimmet
