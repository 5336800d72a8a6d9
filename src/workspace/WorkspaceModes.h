#pragma once

#include "workspace/WorkspaceState.h"

#include <QSizeF>
#include <QString>

#include <optional>

namespace glimmet {

// Which vessel the island shows: the full workspace or the capture-result pill.
enum class VesselMode { pill, workspace };
// Which content stage fills the workspace.
enum class StageMode { shortcuts, chooseDevice, connect, live, shelf, editor, empty };
// Which footer the bottom bar shows.
enum class FooterMode {
    shortcuts,
    chooseDevice,
    recording,
    startingRecording,
    capturingScreenshot,
    finishingClip,
    recent,
    trash,
    shelf,
    narrating,
    editor,
    live,
    connect
};

QString vesselModeName(VesselMode mode);
QString stageModeName(StageMode mode);
QString footerModeName(FooterMode mode);

// The modes the root view derives from the state on every change, first matching rule first.
namespace workspaceModes {

// Any source is taking a screenshot.
bool takingScreenshot(const WorkspaceState& s);
// Pixel size of the picture the island frames: a frozen live frame, the live picture, the open still or
// the open clip; none when there is none or its size is not known yet.
std::optional<QSizeF> mediaSize(const WorkspaceState& s);
VesselMode vesselMode(const WorkspaceState& s);
StageMode stageMode(const WorkspaceState& s);
// Rule 5 (the screenshot footer) applies only once `showScreenshotProgress` is on.
FooterMode footerMode(const WorkspaceState& s);

// Pointer input: the stage and header take none while a screenshot is under way; the bottom bar takes
// none until the screenshot's progress shows.
bool stageTakesInput(const WorkspaceState& s);
bool bottomBarTakesInput(const WorkspaceState& s);

}  // namespace workspaceModes

}  // namespace glimmet
