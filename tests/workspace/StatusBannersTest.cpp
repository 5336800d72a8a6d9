#include "workspace/IslandGeometry.h"
#include "workspace/IslandScene.h"
#include "workspace/SpringStack.h"
#include "workspace/StatusBanners.h"
#include "workspace/StatusIssue.h"

#include "kit/GlassActionButton.h"
#include "kit/GlassBackdrop.h"
#include "devices/preview/VideoSample.h"
#include "kit/KitFont.h"
#include "kit/GlassIconButton.h"

#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The banners of a scene, with their buttons by title.
struct BannerScene : test::IslandScene {
    using IslandScene::IslandScene;
    StatusBanners* banners() { return find<StatusBanners>(); }
    std::optional<QString> shown() { return banners()->issue(); }
    // Retry and Change by their names; Dismiss by its glyph button.
    GlassActionButton* action(const char* name) {
        QWidget* issue = banners()->issueBanner();
        return issue ? issue->findChild<GlassActionButton*>(QLatin1String(name)) : nullptr;
    }
    GlassIconButton* dismiss() {
        QWidget* issue = banners()->issueBanner();
        return issue ? issue->findChild<GlassIconButton*>() : nullptr;
    }
};

}  // namespace

TEST(StatusIssue, FirstSetSourceInOrder) {
    const auto t = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    struct Case {
        const char* name;
        IssueSources sources;
        std::optional<QString> issue;
    };
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"all set",
         {t("mic"), t("store"), t("info"), t("usb"), t("save"), t("editor"), t("voice"), t("key")},
         t("mic")},
        {"store over info", {{}, t("store"), t("info"), {}, {}, {}, {}, {}}, t("store")},
        {"usb over save", {{}, {}, {}, t("usb"), t("save"), {}, {}, t("key")}, t("usb")},
        {"an empty text counts", {{}, {}, {}, {}, t(""), t("editor"), {}, {}}, t("")},
        {"voice over shortcut", {{}, {}, {}, {}, {}, {}, t("voice"), t("key")}, t("voice")},
        {"shortcut alone", {{}, {}, {}, {}, {}, {}, {}, t("key")}, t("key")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusIssue::first(c.sources), c.issue);
    }
    EXPECT_EQ(statusIssue::bottomPadding(true, false), 92);
    EXPECT_EQ(statusIssue::bottomPadding(true, true), 64);
    EXPECT_EQ(statusIssue::bottomPadding(false, false), 64);
}

TEST(StatusBanners, DismissClearsEverySourceAndNotifiesOnlyTheSetOnes) {
    BannerScene scene;
    StudioHarness& h = scene.h;
    ASSERT_TRUE(scene.banners());
    EXPECT_FALSE(scene.banners()->issueBanner());

    h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
    h.shelf().setIssue(QStringLiteral("Couldn’t save the shelf."));
    h.phone->setSaveIssue(QString());
    EXPECT_EQ(scene.shown(), QStringLiteral("Couldn’t save the shelf."));
    ASSERT_TRUE(scene.banners()->issueBanner());
    EXPECT_FALSE(scene.action("change")) << "no Change without a shortcut issue";

    QSignalSpy shortcut(h.studio.get(), &Studio::shortcutIssueChanged);
    QSignalSpy info(h.studio.get(), &Studio::infoChanged);
    ASSERT_TRUE(scene.dismiss());
    scene.dismiss()->click();
    EXPECT_TRUE(h.shelf().issue().isEmpty());
    EXPECT_TRUE(h.studio->info().isEmpty());
    EXPECT_FALSE(h.phone->saveIssue());
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(shortcut.count(), 0);
    EXPECT_FALSE(scene.shown());
    EXPECT_FALSE(scene.banners()->issueBanner());
}

TEST(StatusBanners, ChangeOpensHelpAndKeepsTheText) {
    BannerScene scene;
    const QString text = QStringLiteral("⌥Space is in use. Choose another shortcut.");
    scene.studio().setShortcutIssue(text);
    GlassActionButton* change = scene.action("change");
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), QStringLiteral("Change"));
    change->click();
    EXPECT_TRUE(scene.studio().shortcuts());
    EXPECT_EQ(scene.studio().shortcutIssue(), text);
    EXPECT_EQ(scene.shown(), text);
}

// The toast rests 8 above the issue row, and the row 64 above the workspace's bottom, or 92 above an inline dock.
TEST(StatusBanners, ToastAboveTheIssue) {
    struct Case {
        const char* name;
        std::function<void(StudioHarness&)> arrange;
        bool inlineDock;
        int bottom;
    };
    const Case cases[] = {
        {"banners", [](StudioHarness&) {}, false, 64},
        {"banners-over-a-dock",
         [](StudioHarness& h) {
             h.studio->open(
                 h.shelf().add(h.png(QStringLiteral("wide.png"), {1600, 900}), std::nullopt, ThoughtBucket::draft),
                 true, 0);
         },
         true, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BannerScene scene;
        c.arrange(scene.h);
        ASSERT_EQ(islandGeometry::inlineDock(scene.workspace->state()), c.inlineDock);
        scene.studio().setShortcutIssue(QStringLiteral("⌥Space is in use. Choose another shortcut."));
        scene.studio().showToast(QStringLiteral("Saved to Shelf · Z Undo"));
        const QImage image = scene.render();
        StatusBanners* banners = scene.banners();
        ASSERT_TRUE(banners->issueBanner());
        const QRect toast = banners->toastBanner()->geometry(), issue = banners->issueBanner()->geometry();
        EXPECT_EQ(toast.bottom() + 1 + 8, issue.top());
        EXPECT_EQ(issue.bottom() + 1, banners->height() - c.bottom);
        test::IslandScene::save(image, QLatin1String(c.name));
    }
}

// Retry shows only with the store's problem and an open capture, and renders that capture again.
TEST(StatusBanners, RetryRendersTheOpenCaptureAgainForTheStoresIssue) {
    BannerScene scene;
    StudioHarness& h = scene.h;
    QDir().mkpath(h.captures);
    QFile movie(h.file(QStringLiteral("m.mp4")));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("not really a movie");
    movie.close();
    ClipTimeline trimmed;
    trimmed.trimStart = 1;
    ASSERT_TRUE(trimmed.save(h.file(QStringLiteral("m.mp4"))));

    const QString failed = QStringLiteral("Couldn’t prepare this recording for sharing. Open it and retry export.");
    struct Case {
        const char* name;
        bool storeIssue;
        bool open;
        bool retry;
    };
    const Case cases[] = {
        {"store issue, nothing open", true, false, false},
        {"info only, capture open", false, true, false},
        {"store issue, capture open", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.open) {
            h.studio->open(h.shelf().add(h.file(QStringLiteral("m.mp4")), std::nullopt, ThoughtBucket::draft), true, 0);
            ASSERT_FALSE(h.studio->currentFile().isEmpty());
        }
        if (c.storeIssue) h.shelf().setIssue(failed);
        h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
        EXPECT_EQ(scene.action("retry") != nullptr, c.retry);
        if (!c.retry) statusIssue::dismiss(*h.studio);
    }
    GlassActionButton* retry = scene.action("retry");
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->title(), QStringLiteral("Retry"));
    retry->click();
    EXPECT_TRUE(h.shelf().preparing().contains(QStringLiteral("m.mp4")));
    EXPECT_EQ(scene.shown(), QStringLiteral("Couldn’t import that file."));
    // The render of a file that is no movie fails, and says so again.
    EXPECT_TRUE(waitUntil([&] { return h.shelf().issue() == failed; }));
    h.studio->setInfo({});
    test::IslandScene::save(scene.render(), QStringLiteral("banner-retry"));
}

// The take's microphone and the editor tell the banner of their problems, and Dismiss clears them.
TEST(StatusBanners, TheTakesMicrophoneAndTheEditorAreSourcesDismissClears) {
    BannerScene scene(true, true);
    StudioHarness& h = scene.h;
    QDir().mkpath(h.captures);
    const auto dismiss = [&] {
        ASSERT_TRUE(scene.dismiss());
        scene.dismiss()->click();
    };

    // Over the store's problem, as the first source; Retry still belongs to the store's.
    h.phone->become(WirelessPhase::ready);
    h.studio->action("r");
    h.phone->startRecordingAt(h.clock->now());
    ASSERT_TRUE(h.studio->hasLiveTake());
    h.shelf().setIssue(QStringLiteral("Couldn’t save changes. Check disk space and try again."));
    h.editing->lastTake->setMicIssue(QStringLiteral("Voice recording was interrupted."));
    EXPECT_EQ(scene.shown(), QStringLiteral("Voice recording was interrupted."));
    dismiss();
    EXPECT_TRUE(h.editing->lastTake->micIssue().isEmpty());
    EXPECT_TRUE(h.shelf().issue().isEmpty());
    EXPECT_FALSE(scene.shown());
    h.studio->action("r");

    // Below the controller's own text, as the sixth.
    QFile movie(h.file(QStringLiteral("m.mp4")));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("movie");
    movie.close();
    h.studio->open(h.shelf().add(h.file(QStringLiteral("m.mp4")), std::nullopt, ThoughtBucket::draft), true, 0);
    FakeClipEditor* editor = h.editing->lastEditor;
    ASSERT_TRUE(editor && h.studio->editor() == editor);
    editor->setProblem(QStringLiteral("The trim would leave nothing to play."));
    EXPECT_EQ(scene.shown(), QStringLiteral("The trim would leave nothing to play."));
    h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
    EXPECT_EQ(scene.shown(), QStringLiteral("Couldn’t import that file."));
    dismiss();
    EXPECT_FALSE(editor->problem);
    EXPECT_FALSE(scene.shown());
}

// A new toast moves the banners on its own spring, a change of the issue on the island's; the toast slides in and
// out, the issue row fades, the banner that stays travels to its new place. With reduced motion all of it lands at
// once.
TEST(StatusBanners, ChangesMoveOnTheirSprings) {
    using Arrange = std::function<void(BannerScene&)>;
    const QString key = QStringLiteral("⌥Space is in use. Choose another shortcut.");
    const QString saved = QStringLiteral("Saved to Shelf · Z Undo");
    const Arrange issue = [&](BannerScene& s) { s.studio().setShortcutIssue(key); };
    const Arrange toast = [&](BannerScene& s) { s.studio().showToast(saved); };
    const Arrange both = [&](BannerScene& s) {
        issue(s);
        toast(s);
    };
    const QString toastKey = StatusBanners::kToastKey, issueKey = StatusBanners::kIssueKey;
    struct Case {
        const char* name;
        Arrange before;
        Arrange change;
        QString arriving;  // a banner that comes, or empty
        QString leaving;   // a banner that goes, or empty
        QString moving;    // a banner that stays and travels, or empty
        Animation drives;  // what carries the banner that comes or goes
    };
    const Case cases[] = {
        {"banner-toast-arriving", issue, toast, toastKey, {}, {}, StatusBanners::kToastSpring},
        // The toast's time is up.
        {"banner-toast-leaving",
         both,
         [](BannerScene& s) { s.h.clock->advance(2.5); },
         {},
         toastKey,
         {},
         Animation::easeOut(0.09)},
        {"banner-issue-arriving", toast, issue, issueKey, {}, toastKey, Animation::island()},
        {"banner-issue-dismissed",
         both,
         [](BannerScene& s) { s.dismiss()->click(); },
         {},
         issueKey,
         toastKey,
         Animation::island()},
    };
    for (const bool reduce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reduce ? ", reduced motion" : ""));
            BannerScene scene(reduce);
            c.before(scene);
            scene.render();
            scene.animator.run(2);
            StatusBanners* banners = scene.banners();
            test::followJourney(
                scene, *banners->stack(), {c.arriving, c.leaving, c.moving, c.drives}, [&] { c.change(scene); },
                QLatin1String(c.name),
                // Clicks reach whatever is on show, on its way too.
                [&] { EXPECT_EQ(banners->mask(), banners->stack()->paintedRegion()); });
        }
    }
}

// A newer toast over one on show keeps the capsule and reshapes it on the toast's spring: its width travels from
// the old text's to the new one's, centred all the way, while the words fade across; with reduced motion at once.
TEST(StatusBanners, ANewerToastReshapesTheCapsule) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "motion");
        BannerScene scene(reduce);
        scene.studio().showToast(QStringLiteral("Copied"));
        scene.render();
        scene.animator.run(2);
        StatusBanners* banners = scene.banners();
        QWidget* toast = banners->toastBanner();
        ASSERT_TRUE(toast);
        const int before = toast->width();
        const auto centred = [&] { EXPECT_NEAR(toast->geometry().center().x(), banners->width() / 2.0, 1.0); };

        const QString longer = QStringLiteral("Saved to Shelf · Z Undo");
        scene.studio().showToast(longer);
        ASSERT_EQ(banners->toastBanner(), toast) << "the same capsule";
        EXPECT_EQ(toast->accessibleName(), longer);
        int midway = -1;
        if (!reduce) {
            EXPECT_EQ(toast->width(), before) << "not yet moved";
            scene.animator.clock()->advance(0.07);
            midway = toast->width();
            centred();
            EXPECT_EQ(banners->mask(), banners->stack()->paintedRegion());
            test::IslandScene::save(scene.renderAsIs(), QStringLiteral("banner-toast-replaced"));
        }
        const int atOnce = toast->width();
        scene.animator.run(2);
        const int after = toast->width();
        EXPECT_GT(after, before + 40);
        centred();
        if (reduce)
            EXPECT_EQ(atOnce, after);
        else {
            EXPECT_GT(midway, before);
            EXPECT_LT(midway, after);
        }
    }
}

namespace {

// How much fine detail `over` has that `alone` has not, in `area`: the mean second difference between
// neighbouring pixels of their difference in lightness, over the part of the glass where `alone` is flat
// (away from the banner's own text and buttons, whose edges blend into whatever lies behind). A blurred
// backdrop adds almost none; lines of text showing through add a lot.
double addedDetail(const QImage& over, const QImage& alone, const QRect& area) {
    const auto lightness = [](const QImage& image, int x, int y) { return image.pixelColor(x, y).lightness(); };
    const auto difference = [&](int x, int y) { return double(lightness(over, x, y) - lightness(alone, x, y)); };
    const auto flatAlone = [&](int x, int y) {
        const int centre = lightness(alone, x, y);
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                if (std::abs(lightness(alone, x + dx, y + dy) - centre) > 6) return false;
        return true;
    };
    double sum = 0;
    int count = 0;
    for (int y = area.top() + 3; y <= area.bottom() - 3; ++y)
        for (int x = area.left() + 3; x <= area.right() - 3; ++x) {
            if (!flatAlone(x, y)) continue;
            const double here = 2 * difference(x, y);
            sum += std::abs(difference(x - 1, y) + difference(x + 1, y) - here) +
                   std::abs(difference(x, y - 1) + difference(x, y + 1) - here);
            ++count;
        }
    return count ? sum / count : 0;
}

}  // namespace

// A phone screen of text lines, black on white, as the live stage would show it.
QImage textScreen() {
    QImage screen(1179, 2556, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.setFont(KitFont::font(64, QFont::Bold));
    painter.setPen(Qt::black);
    for (int y = 120; y < screen.height(); y += 110)
        painter.drawText(60, y, QStringLiteral("Settings · General · About this iPhone"));
    return screen;
}

// The banners float on glass over whatever stage is on show; the stage's own lines must not run into their
// text. Each banner's text region over the stage is compared with the same banner over nothing, with the
// blurred backdrop and, to show the stage's lines do lie under it, with the plain translucent fill.
TEST(StatusBanners, BannerTextStaysReadableOverEveryStage) {
    // Over lines the plain fill scores 4.5 to 58 here and the blurred backdrop at most 0.84: 2 lies between
    // with room either side.
    constexpr double kMostDetail = 2;
    const auto usbPhone = [](StudioHarness& h) {
        h.usb->previewing = true;
        h.usb->attach({UsbDevice{QStringLiteral("usb-1"), QStringLiteral("Ada’s iPhone")}});
        h.usb->picture.sampleSink().enqueue(VideoSample{textScreen(), 0, true});
        h.usb->picture.markDirectStreamActive(QSize(1179, 2556));
    };
    struct Case {
        const char* name;
        std::function<void(StudioHarness&)> arrange;
        // Whether the stage has lines under the issue row and under the toast.
        bool linesUnderIssue;
        bool linesUnderToast;
    };
    const Case cases[] = {
        {"pairing", [](StudioHarness&) {}, false, false},
        {"pairing-code",
         [](StudioHarness& h) {
             h.phone->listen();
             h.studio->setRevealCode(true);
         },
         true, false},
        {"live", usbPhone, true, true},
        {"shortcuts", [](StudioHarness& h) { h.studio->setShortcuts(true); }, true, false},
        {"choose-device",
         [](StudioHarness& h) {
             h.usb->attach({UsbDevice{QStringLiteral("a"), QStringLiteral("Ada’s iPhone")},
                            UsbDevice{QStringLiteral("b"), QStringLiteral("Grace’s iPad")}});
             h.studio->setChoosingDeviceForMovie(true);
         },
         true, true},
        {"shelf",
         [](StudioHarness& h) {
             h.shelf().add(h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::shelf);
             h.studio->browse(Page::shelf);
         },
         false, false},
        {"editor",
         [](StudioHarness& h) {
             const QUuid id =
                 h.shelf().add(h.png(QStringLiteral("wide.png"), {2556, 1179}), std::nullopt, ThoughtBucket::draft);
             h.studio->open(id, true, 0);
             waitUntil([&] { return !h.studio->picture().isNull(); });
         },
         false, false},
    };
    for (const Case& c : cases)
        for (const bool issue : {true, false})
            for (const bool blur : {true, false}) {
                const QString name =
                    QStringLiteral("%1-over-%2-%3")
                        .arg(issue ? "issue" : "toast", QLatin1String(c.name), blur ? "blurred" : "plain");
                SCOPED_TRACE(name.toStdString());
                glassBackdrop::setEnabled(blur);
                BannerScene scene;
                c.arrange(scene.h);
                scene.animator.run(2);
                if (issue)
                    scene.studio().setInfo(QStringLiteral(
                        "Couldn’t import “Screen Recording 2026-12-27 at 10.41.22.mov”: Glimmet can’t read this kind "
                        "of movie. Scan with Glimmet on iPhone and take it again."));
                else
                    scene.studio().showToast(QStringLiteral("Saved to Shelf · Z Undo"));
                scene.animator.run(40);
                const QImage over = scene.render();
                StatusBanners* banners = scene.banners();
                QWidget* banner = issue ? banners->issueBanner() : banners->toastBanner();
                ASSERT_TRUE(banner);
                // The stage and bars under the banners, gone: the same banner over the island's bare tint.
                QWidget* vessel = banners->parentWidget();
                for (QWidget* sibling : vessel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (sibling != banners) sibling->hide();
                const QImage alone = scene.renderAsIs();
                const QRect inBanner = banner->rect().adjusted(14, 6, -14, -6);
                const QRect area(banner->mapTo(scene.workspace.get(), inBanner.topLeft()) * 2, inBanner.size() * 2);
                test::IslandScene::save(over.copy(area.adjusted(-40, -40, 40, 40)), QStringLiteral("banner-") + name);
                const double detail = addedDetail(over, alone, area);
                if (blur) {
                    EXPECT_LT(detail, kMostDetail);
                } else if (issue ? c.linesUnderIssue : c.linesUnderToast) {
                    EXPECT_GT(detail, kMostDetail) << "the stage has no lines under the banner";
                }
            }
    glassBackdrop::setEnabled(true);
}
