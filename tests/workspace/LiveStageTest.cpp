#include "workspace/LiveStage.h"
#include "workspace/Workspace.h"

#include "devices/preview/LivePreview.h"
#include "editing/PreviewSurface.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(LiveStage, FirstCaseWins) {
    using C = LiveStageCase;
    struct Case {
        LiveStageInputs in;
        C expected;
    };
    const Case cases[] = {
        {{true, true, false, true, false}, C::permissionDenied},  // denied even while busy
        {{true, true, true, false, true}, C::permissionDenied},
        {{true, false, false, false, false}, C::autoPreviewOff},
        {{true, false, false, true, false}, C::retryPreview},  // a busy capture only offers the retry
        {{true, false, true, false, false}, C::retryPreview},
        {{true, false, false, false, true}, C::picture},
        {{false, true, false, false, false}, C::picture},  // the companion never takes a USB case
    };
    for (const Case& c : cases) {
        EXPECT_EQ(liveStageCase(c.in), c.expected)
            << c.in.usingUSB << c.in.permissionDenied << c.in.autoPreviewUSB << c.in.busy << c.in.previewing;
    }
}

TEST(LiveStage, CompanionPictureRunsThePullLoopPerVisibility) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    StudioHarness h;
    h.motion->reduce = true;
    Workspace workspace(*h.studio);
    LiveStage stage(workspace);
    ASSERT_EQ(stage.shownCase(), LiveStageCase::picture);
    ASSERT_TRUE(stage.surface());
    EXPECT_EQ(stage.surface()->accessibleName(), QStringLiteral("Opening preview…"));
    EXPECT_EQ(h.phone->calls.count("runPreview"), 0);

    stage.resize(420, 560);
    stage.show();
    EXPECT_EQ(h.phone->calls.count("runPreview"), 1);
    h.phone->preview()->setVisible(true);
    EXPECT_EQ(h.phone->calls.count("runPreview"), 2);
    h.phone->preview()->setVisible(false);
    EXPECT_EQ(h.phone->calls.count("runPreview"), 3);

    QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 28, 32));
    stage.render(&image, {}, {}, QWidget::DrawChildren);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + "/live-companion.png"));

    stage.hide();
    h.phone->preview()->setVisible(true);  // not on screen: no loop
    EXPECT_EQ(h.phone->calls.count("runPreview"), 3);
}
