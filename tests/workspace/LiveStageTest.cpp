/*
 * Checks which case the live stage picks and what a LiveStage widget does with it. The table test
 * calls liveStageCase on plain inputs; the other two put a stage over a StudioHarness, where they
 * count the starts of the preview loop or feed frames to both sources and read the colour that
 * reaches the surface. The stage is rendered into an image, which is also kept under the build
 * folder.
 */
#include "workspace/LiveStage.h"
#include "workspace/Workspace.h"

#include "devices/preview/LivePreview.h"
#include "editing/PreviewSurface.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glimmet;

// Several conditions can hold at once, so the table pins their precedence. With USB in use,
// automatic preview off and nothing running, the stage says so; the same inputs with a busy
// capture give the retry, and with a running preview the picture.
TEST(LiveStage, FirstCaseWins) {
    using C = LiveStageCase;
    struct Case {
        LiveStageInputs in;
        C expected;
    };
    // The flags stand in the order in which the failure message prints them: USB, denied,
    // automatic preview, busy, previewing.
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
    // Building the stage starts nothing. The count then grows by one when the stage is shown and
    // by one for each change of the preview's visibility, to false as well as to true, which makes
    // three.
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
    // DrawChildren leaves out the stage's own window background, so the dark fill above stands in
    // for what would lie behind it.
    stage.render(&image, {}, {}, QWidget::DrawChildren);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + "/live-companion.png"));

    stage.hide();
    h.phone->preview()->setVisible(true);  // not on screen: no loop
    EXPECT_EQ(h.phone->calls.count("runPreview"), 3);
}

namespace {

QImage filled(QColor color) {
    // The same size as the 120 by 260 streams announced below.
    QImage image(120, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The colour of the picture at the middle of the surface, as the stage renders it.
QColor shownColour(LiveStage& stage, const QString& picture) {
    QImage image(stage.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(28, 28, 32));
    stage.render(&image, {}, {}, QWidget::DrawChildren);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    image.save(folder + "/" + picture + ".png");
    const PreviewSurface* surface = stage.surface();
    // contentRect is in the surface's coordinates and has to be mapped to the stage's, which match
    // the image's pixels because the image was made in the stage's size.
    return image.pixelColor(surface->mapTo(&stage, surface->contentRect().center().toPoint()));
}

}  // namespace

// The USB screen and the companion each stream their own picture. A switch of live source that keeps the stage
// on the picture shows the other source's stream, labelled for it, and the surface no longer hears the old one.
TEST(LiveStage, ThePictureFollowsASwitchOfLiveSource) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    const UsbDevice pad{"u1", "Ada’s iPad"};
    // The two colours lie 180 apart in green and 170 in blue, so a tolerance of 2 can't take one
    // source for the other.
    const QColor usbColour(220, 40, 200), companionColour(240, 220, 30);
    struct Case {
        const char* name;
        bool fromUSB;
    };
    for (const Case c : {Case{"live-usb-to-companion", true}, Case{"live-companion-to-usb", false}}) {
        SCOPED_TRACE(c.name);
        StudioHarness h;
        h.motion->reduce = true;
        // A running preview is also what gives the USB source the picture case here, as in the
        // table above.
        h.usb->previewing = true;  // the USB session keeps running all along
        h.usb->attach({pad});
        h.phone->become(WirelessPhase::ready);
        // Both sources hold a frame and an active stream before the stage exists, so after the
        // switch the new picture is there without another frame.
        h.usb->picture.sampleSink().enqueue(VideoSample{filled(usbColour), 0, true});
        h.usb->picture.markDirectStreamActive({120, 260});
        h.phone->picture.sampleSink().enqueue(VideoSample{filled(companionColour), 0, true});
        h.phone->picture.markDirectStreamActive({120, 260});
        h.studio->selectLiveSource(c.fromUSB ? LiveSource::usb(pad) : LiveSource::companion());
        ASSERT_EQ(h.studio->usingUSB(), c.fromUSB);

        Workspace workspace(*h.studio);
        LiveStage stage(workspace);
        stage.resize(420, 560);
        stage.show();
        ASSERT_EQ(stage.shownCase(), LiveStageCase::picture);
        // An ASSERT in here leaves only the lambda, so the test goes on to its next step after
        // such a failure.
        const auto expectShowing = [&](bool usb) {
            ASSERT_TRUE(stage.surface());
            EXPECT_EQ(stage.surface()->preview(), usb ? h.usb->preview() : h.phone->preview());
            EXPECT_EQ(stage.surface()->accessibleName(),
                      usb ? QStringLiteral("Ada’s iPad screen preview") : QStringLiteral("iPhone screen preview"));
            // The first run saves live-usb-to-companion-usb and then
            // live-usb-to-companion-companion; the last call writes that second picture again.
            const QColor colour = shownColour(stage, QString::fromLatin1(c.name) + (usb ? "-usb" : "-companion"));
            const QColor wanted = usb ? usbColour : companionColour;
            EXPECT_NEAR(colour.red(), wanted.red(), 2);
            EXPECT_NEAR(colour.green(), wanted.green(), 2);
            EXPECT_NEAR(colour.blue(), wanted.blue(), 2);
        };
        expectShowing(c.fromUSB);

        h.studio->selectLiveSource(c.fromUSB ? LiveSource::companion() : LiveSource::usb(pad));
        ASSERT_EQ(h.studio->usingUSB(), !c.fromUSB);
        ASSERT_EQ(stage.shownCase(), LiveStageCase::picture);
        expectShowing(!c.fromUSB);

        // The source left behind streams on; the surface shows only the one it follows.
        LivePreview& left = c.fromUSB ? h.usb->picture : h.phone->picture;
        // Black is far from both colours: if the surface still heard the source it left, the
        // middle would drop from a red of 220 or more to 0 and the check below would fail.
        left.sampleSink().enqueue(VideoSample{filled(Qt::black), 1, true});
        expectShowing(!c.fromUSB);
    }
}
