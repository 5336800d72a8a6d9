#pragma once

#include "workspace/Workspace.h"

#include <QColor>
#include <QImage>

namespace glimmet::test {

// The island shell's tint, behind every rendered picture of the workspace.
inline const QColor kShellTint(28, 28, 32);

// Renders the root view at its own layout, at twice the density, in front of the shell's tint.
inline QImage renderWorkspace(Workspace& workspace) {
    const QSize size = workspace.layout().size.toSize();
    workspace.resize(size);
    workspace.show();
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(kShellTint);
    workspace.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

}  // namespace glimmet::test
