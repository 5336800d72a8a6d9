/*
 * Pure functions that turn one WorkspaceState record into the vessel, stage and footer, the size
 * of the framed picture, and whether the stage and bottom bar take input. They keep nothing
 * between calls, so equal records give equal answers. Rules run top to bottom and the first match
 * returns, which makes their order the priority. takingScreenshot feeds most of the other
 * decisions, and footerMode asks stageMode for its live or connect choice, so a change to either
 * shifts other results too.
 */
#include "workspace/WorkspaceModes.h"

namespace glimmet {

// None of the three name switches has a default, so a compiler that checks enum switches can point
// out a missing mode. A value outside the enum gives a null string.
QString vesselModeName(VesselMode mode) {
    switch (mode) {
        case VesselMode::pill: return QStringLiteral("pill");
        case VesselMode::workspace: return QStringLiteral("workspace");
    }
    return {};
}

QString stageModeName(StageMode mode) {
    switch (mode) {
        case StageMode::shortcuts: return QStringLiteral("shortcuts");
        case StageMode::chooseDevice: return QStringLiteral("chooseDevice");
        case StageMode::connect: return QStringLiteral("connect");
        case StageMode::live: return QStringLiteral("live");
        case StageMode::shelf: return QStringLiteral("shelf");
        case StageMode::editor: return QStringLiteral("editor");
        case StageMode::empty: return QStringLiteral("empty");
    }
    return {};
}

QString footerModeName(FooterMode mode) {
    switch (mode) {
        case FooterMode::shortcuts: return QStringLiteral("shortcuts");
        case FooterMode::chooseDevice: return QStringLiteral("chooseDevice");
        case FooterMode::recording: return QStringLiteral("recording");
        case FooterMode::startingRecording: return QStringLiteral("startingRecording");
        case FooterMode::capturingScreenshot: return QStringLiteral("capturingScreenshot");
        case FooterMode::finishingClip: return QStringLiteral("finishingClip");
        case FooterMode::recent: return QStringLiteral("recent");
        case FooterMode::trash: return QStringLiteral("trash");
        case FooterMode::shelf: return QStringLiteral("shelf");
        case FooterMode::narrating: return QStringLiteral("narrating");
        case FooterMode::editor: return QStringLiteral("editor");
        case FooterMode::live: return QStringLiteral("live");
        case FooterMode::connect: return QStringLiteral("connect");
    }
    return {};
}

namespace workspaceModes {

bool takingScreenshot(const WorkspaceState& s) {
    return s.phoneCapturingScreenshot || s.usbCapturingScreenshot || s.devBoostCapturing;
}

std::optional<QSizeF> mediaSize(const WorkspaceState& s) {
    if (s.frozenFrame) return s.frozenFrame;
    const bool liveSource = s.companionLive || s.usingUSB;
    // Busy work other than a screenshot frames the live picture on any page; otherwise only home
    // does. A preview without a known size is returned as none here and does not fall through to
    // the still or clip.
    if (liveSource && ((s.busy && !takingScreenshot(s)) || s.page == Page::home))
        return s.usingUSB ? s.usbPreview : s.wirelessPreview;
    if (s.page != Page::editor) return std::nullopt;
    // Zero width counts as not known: a 0 by 0 still beside a 1920 by 1080 clip yields the clip's
    // size.
    if (s.still && s.still->width() > 0) return s.still;
    if (s.editor && s.editor->width() > 0) return s.editor;
    return std::nullopt;
}

VesselMode vesselMode(const WorkspaceState& s) {
    // choosingDeviceForMovie is an optional bool tested for presence, so a held false also counts
    // as choosing and keeps the pill away.
    const bool pill = !s.shortcuts && !s.choosingDeviceForMovie && s.page == Page::pill;
    return pill ? VesselMode::pill : VesselMode::workspace;
}

StageMode stageMode(const WorkspaceState& s) {
    if (s.choosingDeviceForMovie) return StageMode::chooseDevice;
    if (s.shortcuts) return StageMode::shortcuts;
    // A screenshot leaves the current page's stage in place although the state is busy. With a
    // file open on the editor page, a screenshot keeps the editor, while other busy work drops to
    // the live or connect choice below.
    if ((!s.busy || takingScreenshot(s)) && s.page != Page::home) {
        if (s.inGallery()) return StageMode::shelf;
        if (s.page != Page::editor || !s.hasCurrentFile) return StageMode::empty;
        return StageMode::editor;
    }
    if (s.companionLive || s.usingUSB) return s.pairingOverUSB ? StageMode::connect : StageMode::live;
    return StageMode::connect;
}

FooterMode footerMode(const WorkspaceState& s) {
    if (s.choosingDeviceForMovie) return FooterMode::chooseDevice;
    if (s.shortcuts) return FooterMode::shortcuts;
    if (s.recording) return FooterMode::recording;
    if (s.phase == WirelessPhase::starting) return FooterMode::startingRecording;
    // Until the progress flag is on, a screenshot falls through to the later rules and the page's
    // own footer stays.
    if (takingScreenshot(s) && s.showScreenshotProgress) return FooterMode::capturingScreenshot;
    if (s.phoneFinishingClip || s.usbFinishing) return FooterMode::finishingClip;
    if (s.page == Page::recent) return FooterMode::recent;
    if (s.page == Page::trash) return FooterMode::trash;
    if (s.page == Page::shelf) return FooterMode::shelf;
    if (s.page != Page::editor) return stageMode(s) == StageMode::live ? FooterMode::live : FooterMode::connect;
    return s.isNarrating ? FooterMode::narrating : FooterMode::editor;
}

bool stageTakesInput(const WorkspaceState& s) { return !takingScreenshot(s); }

bool bottomBarTakesInput(const WorkspaceState& s) { return !takingScreenshot(s) || s.showScreenshotProgress; }

}  // namespace workspaceModes

}  // namespace glimmet
