#pragma once

#include "shell/X11WorkspaceHarness.h"

// The island of `h` on its private X server with the real workspace as its root view and the stand-in
// companion ready, shown; `workspace` follows whichever root view the island builds.
inline void showIslandWithCompanion(X11StudioHarness& h, QPointer<glimmet::Workspace>& workspace) {
    using namespace glimmet;
    useWorkspaceRoot(h, workspace);
    dynamic_cast<FakeWirelessLink&>(h.studio->phone()).become(WirelessPhase::ready);
    h.studio->ensureIslandPanel();
}
