/*
 * Puts a studio into a list of named states, checks that the workspace built from each shows the
 * expected stage mode, and saves a picture of it as a PNG. Every case gets its own harness, and
 * the state is arranged before the view is constructed, so the view is tested on reading a state
 * rather than on following a change. A picture passes if it differs from a plain sheet of the
 * shell's tint, which catches a blank view and leaves finer differences to whoever looks at the
 * files.
 */
#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// The island's tint behind the root view, as the shell paints it.

struct RenderCase {
    // Names the case in a failure's trace and is also the file name, so it has to be unique or one
    // picture overwrites another.
    const char* name;
    std::function<void(StudioHarness&)> arrange;
    StageMode stage;
};

}  // namespace

TEST(WorkspaceRender, OnePicturePerState) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    const auto usbPhone = [](StudioHarness& h) {
        h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
        h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
    };
    const RenderCase cases[] = {
        {"connect", [](StudioHarness&) {}, StageMode::connect},
        {"connect-code",
         [](StudioHarness& h) {
             h.phone->listen();
             h.studio->setRevealCode(true);
         },
         StageMode::connect},
        {"live", usbPhone, StageMode::live},
        {"live-screenshot",
         [&](StudioHarness& h) {
             usbPhone(h);
             h.usb->captureScreenshot(h.file("shot.png"), [](Result<QString>) {});
         },
         StageMode::live},
        {"shortcuts", [](StudioHarness& h) { h.studio->setShortcuts(true); }, StageMode::shortcuts},
        {"choose-device",
         [](StudioHarness& h) {
             h.usb->attach({UsbDevice{QStringLiteral("a"), QStringLiteral("Ada’s iPhone")},
                            UsbDevice{QStringLiteral("b"), QStringLiteral("Grace’s iPad")}});
             h.studio->setChoosingDeviceForMovie(true);
         },
         StageMode::chooseDevice},
        {"shelf",
         [](StudioHarness& h) {
             h.shelf().add(h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
             h.studio->browse(Page::shelf);
         },
         StageMode::shelf},
        {"editor",
         [](StudioHarness& h) {
             const QUuid id =
                 h.shelf().add(h.png(QStringLiteral("wide.png"), {2556, 1179}), std::nullopt, ThoughtBucket::draft);
             h.studio->open(id, true, 0);
             // The picture may arrive after open returns, so the case waits for it before the view
             // is built.
             waitUntil([&] { return !h.studio->picture().isNull(); });
         },
         StageMode::editor},
        {"empty", [](StudioHarness& h) { h.studio->setPage(Page::editor); }, StageMode::empty},
        {"issue",
         [](StudioHarness& h) { h.studio->setInfo(QStringLiteral("Couldn’t forget this iPhone. Try again.")); },
         StageMode::connect},
        {"pill", [](StudioHarness& h) { h.studio->setPage(Page::pill); }, StageMode::empty},
    };
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    for (const RenderCase& c : cases) {
        SCOPED_TRACE(c.name);
        StudioHarness h;
        // Set before arrange, so changes made there already run under it.
        h.motion->reduce = true;
        h.studio->setScreenVisibleSize({1512, 982});
        c.arrange(h);
        Workspace workspace(*h.studio);
        // A failed ASSERT leaves the test, so the remaining cases are not drawn; the EXPECTs below
        // let the loop go on.
        ASSERT_EQ(workspace.stageMode(), c.stage);
        if (QString::fromLatin1(c.name) == QLatin1String("live-screenshot")) h.clock->advance(0.2);
        const QImage image = test::renderWorkspace(workspace);
        // QImage treats images of different size or format as unequal, so the plain sheet copies
        // both; otherwise a blank view would pass.
        EXPECT_NE(image, [&] {
            QImage plain(image.size(), image.format());
            plain.setDevicePixelRatio(2);
            plain.fill(test::kShellTint);
            return plain;
        }()) << "something is drawn";
        EXPECT_TRUE(image.save(folder + u'/' + QLatin1String(c.name) + QStringLiteral(".png")));
    }
}
