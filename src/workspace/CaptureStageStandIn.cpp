#include "workspace/CaptureStageStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

#include <QFileInfo>

namespace glimmet {

QString CaptureStageStandIn::title() const {
    const Studio& studio = workspace().studio();
    if (workspace().stageMode() == StageMode::editor) return QFileInfo(studio.currentFile()).fileName();
    if (studio.usingUSB()) {
        // Until a device is resolved, the plain label takes its name's place.
        const auto device = studio.usb().resolvedDevice();
        return device ? device->name : QStringLiteral("USB");
    }
    return QStringLiteral("iPhone");
}

QStringList CaptureStageStandIn::lines() const {
    const auto media = workspace().mediaSize();
    if (!media) return {};
    return {QStringLiteral("%1 × %2").arg(media->width()).arg(media->height())};
}

}  // namespace glimmet
