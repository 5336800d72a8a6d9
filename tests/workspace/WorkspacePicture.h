#pragma once

#include "workspace/Workspace.h"

#include <QColor>
#include <QImage>

namespace glimmet::test {

// The island shell's tint, behind every rendered picture of the workspace.
inline const QColor kShellTint(28, 28, 32);

// Renders `widget` at the size it has, at twice the density, in front of the shell's tint.
inline QImage renderOnTint(QWidget& widget) {
    QImage image(widget.size() * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(kShellTint);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// Renders the root view at its own layout.
inline QImage renderWorkspace(Workspace& workspace) {
    workspace.resize(workspace.layout().size.toSize());
    workspace.show();
    return renderOnTint(workspace);
}

}  // namespace glimmet::test
