#include "settings/ConnectionsSettingsPane.h"
#include "settings/CopyShortcutPreview.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/PrivacyPolicyView.h"
#include "settings/ShortcutRecorderButton.h"
#include "settings/ShortcutsSettingsPane.h"
#include "settings/StorageSettingsPane.h"

#include "kit/GlimmetColor.h"
#include "studio/StudioHarness.h"
#include "support/SettingsPalettes.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace glimmet;

// Both panes and the privacy text drawn offscreen in either appearance, kept in the build folder to look at.

namespace {

QImage render(QWidget& view, SettingsScheme scheme, const QString& name, QSize size = {620, 760}) {
    view.setPalette(settingsTestPalette(scheme));
    view.setAutoFillBackground(true);
    view.resize(size);
    view.show();
    // Nested layouts settle over several rounds of the event loop, and the preview's springs need time.
    spinFor(500);
    const QImage image = view.grab().toImage();
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/settings/renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

QColor centreOf(const QImage& image, const QWidget& child, const QWidget& top) {
    const QPoint at = child.mapTo(&top, QPoint(6, child.height() / 2));
    return image.pixelColor(at * image.devicePixelRatio());
}

const char* schemeName(SettingsScheme scheme) { return scheme == SettingsScheme::dark ? "dark" : "light"; }

}  // namespace

TEST(SettingsRender, GeneralPaneIdleRecordingAndWithIssues) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        StudioHarness h;
        GeneralSettingsPane pane(*h.studio);
        pane.show();
        // Option is up whatever key an earlier test simulated last.
        pane.preview()->setOptionDown(false);
        const QImage idle = render(pane, scheme, QStringLiteral("general-%1").arg(schemeName(scheme)));
        EXPECT_EQ(centreOf(idle, *pane.recorderButton(), pane).rgb(), GlimmetColor::amber().rgb());

        pane.toggleShortcutRecorder();
        const QImage recording = render(pane, scheme, QStringLiteral("general-recording-%1").arg(schemeName(scheme)));
        EXPECT_EQ(centreOf(recording, *pane.recorderButton(), pane).rgb(), GlimmetColor::amberHover().rgb());
        pane.stopShortcutRecorder();

        pane.preview()->setOptionDown(true);
        render(pane, scheme, QStringLiteral("general-option-%1").arg(schemeName(scheme)));
        pane.preview()->setOptionDown(false);

        h.hotKeys->refuse = true;
        h.studio->registerChord(Chord{40, Chord::kControl | Chord::kOption, QStringLiteral("⌃⌥K")});
        h.settings->setLoginItemIssue(AppSettings::kLoginItemIssuePrefix + QStringLiteral("Permission denied"));
        render(pane, scheme, QStringLiteral("general-issue-%1").arg(schemeName(scheme)));
    }
}

TEST(SettingsRender, ShortcutsPaneAndPrivacyText) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        StudioHarness h;
        ShortcutsSettingsPane pane(*h.studio);
        render(pane, scheme, QStringLiteral("shortcuts-%1").arg(schemeName(scheme)), {620, 1500});
        pane.setContext(ShortcutReferenceContext::live);
        render(pane, scheme, QStringLiteral("shortcuts-live-%1").arg(schemeName(scheme)));

        PrivacyPolicyView privacy;
        const QImage text = render(privacy, scheme, QStringLiteral("privacy-%1").arg(schemeName(scheme)), {520, 1000});
        EXPECT_FALSE(text.isNull());
    }
}

TEST(SettingsRender, ConnectionsPaneQuietAndBusy) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        StudioHarness h;
        ConnectionsSettingsPane pane(*h.studio);
        render(pane, scheme, QStringLiteral("connections-%1").arg(schemeName(scheme)), {620, 700});
        h.usb->denied = true;
        h.usb->attach({{"a", "Ada’s iPhone"}, {"b", "Kitchen iPad"}});
        h.phone->setKnown(true);
        h.phone->become(WirelessPhase::ready);
        h.listToolDevices("json:list-two-usb");
        render(pane, scheme, QStringLiteral("connections-busy-%1").arg(schemeName(scheme)), {620, 1000});
    }
}

TEST(SettingsRender, StoragePaneWithBothToasts) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        StudioHarness h;
        for (int i = 0; i < 3; ++i)
            h.shelf().add(h.png(QStringLiteral("s%1.png").arg(i), {400, 800}), std::nullopt, ThoughtBucket::shelf);
        StorageSettingsPane pane(*h.studio, [](const QString&) { return false; });
        pane.resize(620, 860);
        pane.show();
        ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
        pane.cleanUpNow();
        ASSERT_TRUE(waitUntil([&] { return pane.toast().has_value(); }));
        render(pane, scheme, QStringLiteral("storage-%1").arg(schemeName(scheme)), {620, 860});
        pane.openCapturesFolder();
        render(pane, scheme, QStringLiteral("storage-failed-%1").arg(schemeName(scheme)), {620, 860});
    }
}
