#include "workspace/IslandGeometry.h"
#include "workspace/IslandScene.h"
#include "workspace/SpringStack.h"
#include "workspace/StatusBanners.h"
#include "workspace/StatusIssue.h"

#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"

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
