#include "workspace/StatusBanners.h"
#include "workspace/StatusIssue.h"
#include "workspace/Workspace.h"
#include "workspace/WorkspacePicture.h"

#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SteppedAnimator.h"

#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

StatusBanners* bannersOf(Workspace& workspace) { return workspace.findChild<StatusBanners*>(); }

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
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    Workspace workspace(*h.studio);
    StatusBanners* banners = bannersOf(workspace);
    ASSERT_TRUE(banners);
    EXPECT_FALSE(banners->issueBanner());

    h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
    h.shelf().setIssue(QStringLiteral("Couldn’t save the shelf."));
    h.phone->setSaveIssue(QString());
    EXPECT_EQ(banners->issue(), QStringLiteral("Couldn’t save the shelf."));
    ASSERT_TRUE(banners->issueBanner());
    EXPECT_FALSE(banners->issueBanner()->findChild<GlassActionButton*>()) << "no Change without a shortcut issue";

    QSignalSpy shortcut(h.studio.get(), &Studio::shortcutIssueChanged);
    QSignalSpy info(h.studio.get(), &Studio::infoChanged);
    auto* dismiss = banners->issueBanner()->findChild<GlassIconButton*>();
    ASSERT_TRUE(dismiss);
    dismiss->click();
    EXPECT_TRUE(h.shelf().issue().isEmpty());
    EXPECT_TRUE(h.studio->info().isEmpty());
    EXPECT_FALSE(h.phone->saveIssue());
    EXPECT_EQ(info.count(), 1);
    EXPECT_EQ(shortcut.count(), 0);
    EXPECT_FALSE(banners->issue());
    EXPECT_FALSE(banners->issueBanner());
}

TEST(StatusBanners, ChangeOpensHelpAndKeepsTheText) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    Workspace workspace(*h.studio);
    const QString text = QStringLiteral("⌥Space is in use. Choose another shortcut.");
    h.studio->setShortcutIssue(text);
    StatusBanners* banners = bannersOf(workspace);
    ASSERT_TRUE(banners && banners->issueBanner());
    auto* change = banners->issueBanner()->findChild<GlassActionButton*>();
    ASSERT_TRUE(change);
    EXPECT_EQ(change->title(), QStringLiteral("Change"));
    change->click();
    EXPECT_TRUE(h.studio->shortcuts());
    EXPECT_EQ(h.studio->shortcutIssue(), text);
    EXPECT_EQ(bannersOf(workspace)->issue(), text);
}

TEST(StatusBanners, ToastAboveTheIssue) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    Workspace workspace(*h.studio);
    h.studio->setShortcutIssue(QStringLiteral("⌥Space is in use. Choose another shortcut."));
    h.studio->showToast(QStringLiteral("Saved to Shelf · Z Undo"));
    const QImage image = test::renderWorkspace(workspace);
    StatusBanners* banners = bannersOf(workspace);
    ASSERT_TRUE(banners && banners->issueBanner());
    const QRect toast = banners->toastBanner()->geometry(), issue = banners->issueBanner()->geometry();
    EXPECT_EQ(toast.bottom() + 1 + 8, issue.top());
    EXPECT_EQ(issue.bottom() + 1, banners->height() - 64);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/banners.png")));
}

// Retry shows only with the store's problem and an open capture, and renders that capture again.
TEST(StatusBanners, RetryRendersTheOpenCaptureAgainForTheStoresIssue) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h;
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    QDir().mkpath(h.captures);
    QFile movie(h.file(QStringLiteral("m.mp4")));
    ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
    movie.write("not really a movie");
    movie.close();
    ClipTimeline trimmed;
    trimmed.trimStart = 1;
    ASSERT_TRUE(trimmed.save(h.file(QStringLiteral("m.mp4"))));
    Workspace workspace(*h.studio);
    const auto retryOf = [&]() -> GlassActionButton* {
        StatusBanners* banners = bannersOf(workspace);
        QWidget* issue = banners ? banners->issueBanner() : nullptr;
        return issue ? issue->findChild<GlassActionButton*>(QStringLiteral("retry")) : nullptr;
    };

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
        EXPECT_EQ(retryOf() != nullptr, c.retry);
        if (!c.retry) statusIssue::dismiss(*h.studio);
    }
    GlassActionButton* retry = retryOf();
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->title(), QStringLiteral("Retry"));
    retry->click();
    EXPECT_TRUE(h.shelf().preparing().contains(QStringLiteral("m.mp4")));
    EXPECT_EQ(bannersOf(workspace)->issue(), QStringLiteral("Couldn’t import that file."));
    // The render of a file that is no movie fails, and says so again.
    EXPECT_TRUE(waitUntil([&] { return h.shelf().issue() == failed; }));
    h.studio->setInfo({});
    const QImage image = test::renderWorkspace(workspace);
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render");
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + QStringLiteral("/banner-retry.png")));
}

// The take's microphone and the editor tell the banner of their problems, and Dismiss clears them.
TEST(StatusBanners, TheTakesMicrophoneAndTheEditorAreSourcesDismissClears) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    test::SteppedAnimator animator(true);
    StudioHarness h{nullptr, {}, false, nullptr, true};
    h.motion->reduce = true;
    h.studio->setScreenVisibleSize({1512, 982});
    QDir().mkpath(h.captures);
    Workspace workspace(*h.studio);
    const auto shown = [&] { return bannersOf(workspace)->issue(); };
    const auto dismiss = [&] {
        QWidget* banner = bannersOf(workspace)->issueBanner();
        ASSERT_TRUE(banner);
        banner->findChild<GlassIconButton*>()->click();
    };

    // Over the store's problem, as the first source; Retry still belongs to the store's.
    h.phone->become(WirelessPhase::ready);
    h.studio->action("r");
    h.phone->startRecordingAt(h.clock->now());
    ASSERT_TRUE(h.studio->hasLiveTake());
    h.shelf().setIssue(QStringLiteral("Couldn’t save changes. Check disk space and try again."));
    h.editing->lastTake->setMicIssue(QStringLiteral("Voice recording was interrupted."));
    EXPECT_EQ(shown(), QStringLiteral("Voice recording was interrupted."));
    dismiss();
    EXPECT_TRUE(h.editing->lastTake->micIssue().isEmpty());
    EXPECT_TRUE(h.shelf().issue().isEmpty());
    EXPECT_FALSE(shown());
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
    EXPECT_EQ(shown(), QStringLiteral("The trim would leave nothing to play."));
    h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
    EXPECT_EQ(shown(), QStringLiteral("Couldn’t import that file."));
    dismiss();
    EXPECT_FALSE(editor->problem);
    EXPECT_FALSE(shown());
}
