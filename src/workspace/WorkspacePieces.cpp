#include "workspace/WorkspacePieces.h"

#include "workspace/BottomBarStandIn.h"
#include "workspace/CaptureStage.h"
#include "workspace/DeviceChooserStage.h"
#include "workspace/HeaderBarStandIn.h"
#include "workspace/OriginalUnavailableView.h"
#include "workspace/PairingStage.h"
#include "workspace/PillBarStandIn.h"
#include "workspace/ShelfViewStandIn.h"
#include "workspace/ShortcutsStage.h"
#include "workspace/StatusBanners.h"

namespace glimmet::workspacePieces {

QWidget* stage(StageMode mode, Workspace& workspace) {
    switch (mode) {
        case StageMode::shortcuts: return new ShortcutsStage(workspace);
        case StageMode::chooseDevice: return new DeviceChooserStage(workspace);
        case StageMode::connect: return new PairingStage(workspace);
        case StageMode::live:
        case StageMode::editor: return new CaptureStage(workspace);
        case StageMode::shelf: return new ShelfViewStandIn(workspace);
        case StageMode::empty: return new OriginalUnavailableView;
    }
    return new OriginalUnavailableView;
}

QWidget* header(Workspace& workspace) { return new HeaderBarStandIn(workspace); }
QWidget* bottomBar(Workspace& workspace) { return new BottomBarStandIn(workspace); }
QWidget* statusBanners(Workspace& workspace) { return new StatusBanners(workspace); }
QWidget* pill(Workspace& workspace) { return new PillBarStandIn(workspace); }

}  // namespace glimmet::workspacePieces
