#pragma once

#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

namespace glimmet::test {

// The island's root view over a controller on a real store, on a laptop-sized screen, animating on a clock
// the test steps. With `reduceMotion` every change lands at once.
struct IslandScene {
    explicit IslandScene(bool reduceMotion = true, bool fakeEditing = false)
        : fontLoaded(KitFont::ensureLoaded()), animator(reduceMotion), h(nullptr, {}, false, nullptr, fakeEditing) {
        h.motion->reduce = reduceMotion;
        h.studio->setScreenVisibleSize({1512, 982});
        workspace = std::make_unique<Workspace>(*h.studio);
        // The workspace's own entrance settles before the test looks.
        animator.run(2);
    }

    Studio& studio() { return *h.studio; }
    template <typename View>
    View* find() {
        return workspace->findChild<View*>();
    }
    QImage render() { return renderWorkspace(*workspace); }
    // The root view at the size it has now, while the island would still be on its way to a new one.
    QImage renderAsIs() {
        QImage image(workspace->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(kShellTint);
        workspace->render(&image, {}, {}, QWidget::DrawChildren);
        return image;
    }
    // Saves `image` as <name>.png in the test pictures' folder; gives back the path.
    static QString save(const QImage& image, const QString& name) {
        const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
        QDir().mkpath(folder);
        const QString png = folder + u'/' + name + QStringLiteral(".png");
        EXPECT_TRUE(image.save(png)) << png.toStdString();
        return png;
    }

    bool fontLoaded;
    SteppedAnimator animator;
    StudioHarness h;
    std::unique_ptr<Workspace> workspace;
};

}  // namespace glimmet::test
