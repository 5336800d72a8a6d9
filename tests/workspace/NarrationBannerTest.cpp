/*
 * Drives a real recording attempt into a sound server that turns it down, then follows which of
 * three problem texts the banner shows. Each new problem is raised while the earlier ones still
 * stand, so the banner's order of precedence is tested and not just its latest change. One
 * dismissal at the end has to empty all three sources.
 */
#include "workspace/IslandScene.h"
#include "workspace/StatusBanners.h"

#include "kit/GlassActionButton.h"
#include "kit/GlassIconButton.h"
#include "support/QtWait.h"
#include "support/ScopedEnv.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

// A narration the sound server refuses: the real recorder's problem shows in the banner below the
// controller's own text and above the shortcut's, and Dismiss clears it.
TEST(NarrationBanner, TheRecordersProblemInItsPlace) {
    const QByteArray guarded = qgetenv("GLIMMET_PULSE_GUARDED");
    if (guarded.isEmpty()) GTEST_SKIP() << "with-pulse.sh found no loopback port for the refusing server";
    // Both variables are set before the scene and, as locals, outlive it: destruction runs in
    // reverse, so the old environment returns only after the scene is gone.
    ScopedEnv server("PULSE_SERVER", guarded);
    ScopedEnv cookie("PULSE_COOKIE", qgetenv("GLIMMET_PULSE_WRONG_COOKIE"));
    test::IslandScene scene;
    StudioHarness& h = scene.h;
    auto* banners = scene.find<StatusBanners>();
    ASSERT_TRUE(banners);
    h.studio->open(h.shelf().add(h.png(QStringLiteral("a.png")), std::nullopt, ThoughtBucket::draft), true, 0);
    ASSERT_FALSE(h.studio->currentFile().isEmpty());
    const QString key = QStringLiteral("⌥Space is in use. Choose another shortcut.");
    h.studio->setShortcutIssue(key);
    EXPECT_EQ(banners->issue(), key);

    h.studio->action("n");
    ASSERT_TRUE(h.studio->voice());
    ASSERT_TRUE(waitUntil([&] { return !h.studio->voice()->issue().isEmpty(); }, 10000));
    const QString refused = QStringLiteral("Allow microphone access in System Settings to add voice.");
    EXPECT_EQ(h.studio->voice()->issue(), refused);
    EXPECT_EQ(banners->issue(), refused);
    ASSERT_TRUE(banners->issueBanner());
    // The text is now the recorder's, but the shortcut's issue is still set underneath, and its
    // button has to stay reachable.
    EXPECT_TRUE(banners->issueBanner()->findChild<GlassActionButton*>(QStringLiteral("change")))
        << "Change still belongs to the shortcut's problem";
    h.studio->setInfo(QStringLiteral("Couldn’t import that file."));
    EXPECT_EQ(banners->issue(), QStringLiteral("Couldn’t import that file."));
    test::IslandScene::save(scene.render(), QStringLiteral("banner-narration"));

    // The spy starts just before the click, so the count of one covers the dismissal alone and not
    // the signals from the failed recording.
    QSignalSpy voice(h.studio.get(), &Studio::voiceChanged);
    banners->issueBanner()->findChild<GlassIconButton*>()->click();
    EXPECT_TRUE(h.studio->voice()->issue().isEmpty());
    EXPECT_EQ(voice.count(), 1);
    // A source left uncleared would simply surface in the banner in place of the one dismissed.
    EXPECT_TRUE(h.studio->info().isEmpty());
    EXPECT_TRUE(h.studio->shortcutIssue().isEmpty());
    EXPECT_FALSE(banners->issue());
    EXPECT_FALSE(banners->issueBanner());
}
