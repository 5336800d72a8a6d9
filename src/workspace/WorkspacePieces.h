#pragma once

#include "workspace/WorkspaceModes.h"

class QWidget;

namespace glimmet {

class Workspace;

// The views the root view places, one class per piece, chosen here and nowhere else. Each view reads the
// workspace and its controller.
namespace workspacePieces {

QWidget* stage(StageMode mode, Workspace& workspace);
QWidget* header(Workspace& workspace);
QWidget* bottomBar(Workspace& workspace);
QWidget* statusBanners(Workspace& workspace);
QWidget* pill(Workspace& workspace);

}  // namespace workspacePieces

}  // namespace glimmet
