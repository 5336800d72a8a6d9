#pragma once

#include "platform/IslandLayout.h"
#include "workspace/WorkspaceState.h"

#include <QSizeF>

namespace glimmet {

// The island's target geometry, worked out from the workspace state on every change. Lengths are in
// points; media sizes in pixels, used only for their aspect ratio and scale.
namespace islandGeometry {

inline constexpr QSizeF kPillSize{316, 54};
inline constexpr QSizeF kWorkspaceMinimum{356, 230};

// The island size that frames media of `media` pixels on a screen of `screen` points; with `editor` the
// chrome leaves room for the editor's dock. Media without a positive, finite size gets the default island.
QSizeF fittedSize(QSizeF media, bool editor, QSizeF screen);
// The editor's fitted media is wide enough for the capture stack dock to sit inline in the bottom bar.
bool inlineDock(const WorkspaceState& s);
QSizeF size(const WorkspaceState& s);
double cornerRadius(const WorkspaceState& s);
IslandLayout layout(const WorkspaceState& s);

}  // namespace islandGeometry

}  // namespace glimmet
