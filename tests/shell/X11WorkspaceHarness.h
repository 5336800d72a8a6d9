#pragma once

#include "shell/AppShell.h"
#include "shell/X11StudioHarness.h"
#include "workspace/Workspace.h"

#include <QPointer>

#include <memory>

// The real workspace as the island's root view, at its own first layout as the app sets it up; `workspace`
// follows whichever root view the island builds.
inline void useWorkspaceRoot(X11StudioHarness& h, QPointer<glimmet::Workspace>& workspace) {
    h.shell->setInitialLayout(glimmet::Workspace::initialLayout(*h.studio));
    h.shell->setRootView([&h, &workspace]() -> QWidget* {
        workspace = new glimmet::Workspace(*h.studio);
        return workspace;
    });
}

// The harness's island with the real workspace as its root view and the tray shell's key monitor in
// front, on the private X server.
class X11WorkspaceHarness : public X11StudioHarness {
public:
    ~X11WorkspaceHarness() { app.reset(); }

    // Shows the island; true once it has settled as the key window with its workspace.
    bool showWorkspace(int timeoutMs = 10000) {
        useWorkspaceRoot(*this, workspace);
        app = std::make_unique<glimmet::AppShell>(*studio);
        studio->ensureIslandPanel();
        return waitUntil([&] { return settled() && shell->isKey() && workspace; }, timeoutMs);
    }

    QPointer<glimmet::Workspace> workspace;
    std::unique_ptr<glimmet::AppShell> app;
};
