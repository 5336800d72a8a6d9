/*
 * Builds a new widget for each piece the root view places, picking the stage's class from the
 * mode. The pieces get the Workspace or its Studio by reference, so both must outlive them. The
 * header is the one piece wired up here: it follows the workspace's changed signal for its target
 * layout.
 */
#include "workspace/WorkspacePieces.h"

#include "gallery/ShelfView.h"
#include "workspace/CaptureStage.h"
#include "workspace/DeviceChooserStage.h"
#include "workspace/MoreMenu.h"
#include "workspace/OriginalUnavailableView.h"
#include "workspace/PairingStage.h"
#include "workspace/ShortcutsStage.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/SpringHeaderBar.h"
#include "workspace/StandardHeader.h"
#include "workspace/StatusBanners.h"
#include "workspace/UnifiedPillBar.h"
#include "workspace/Workspace.h"

#include "studio/Studio.h"

namespace glimmet::workspacePieces {

QWidget* stage(StageMode mode, Workspace& workspace) {
    switch (mode) {
        case StageMode::shortcuts: return new ShortcutsStage(workspace);
        case StageMode::chooseDevice: return new DeviceChooserStage(workspace);
        case StageMode::connect: return new PairingStage(workspace);
        // Live and editor share one class, which is not told here which of the two modes it was
        // made for.
        case StageMode::live:
        case StageMode::editor: return new CaptureStage(workspace);
        case StageMode::shelf: return new ShelfView(workspace.studio());
        case StageMode::empty: return new OriginalUnavailableView;
    }
    return new OriginalUnavailableView;
}

QWidget* header(Workspace& workspace) {
    Studio& studio = workspace.studio();
    auto* bar = new SpringHeaderBar(studio.barSprings(), {});
    // The menu lives as long as the bar, so its keys work while the row is collapsed or rebuilt.
    auto* menu = new MoreMenu(workspace, bar);
    bar->setContentFactory([&workspace, menu] { return new StandardHeader(workspace, menu); });
    const auto follow = [bar, &workspace, &studio] {
        bar->setTarget(workspace.layout().header, studio.recording() || studio.isNarrating());
    };
    // With the bar as context object, Qt drops the connection when the bar is destroyed, so follow
    // never runs on a dead bar.
    QObject::connect(&workspace, &Workspace::changed, bar, follow);
    // The connection only covers later changes, so the first target is set by hand. This calls
    // workspace.layout() before the header is returned, so the workspace must already be able to
    // work out its layout.
    follow();
    return bar;
}
QWidget* bottomBar(Workspace& workspace) { return new SpringBottomBar(workspace); }
QWidget* statusBanners(Workspace& workspace) { return new StatusBanners(workspace); }
QWidget* pill(Workspace& workspace) { return new UnifiedPillBar(workspace.studio()); }

}  // namespace glimmet::workspacePieces
