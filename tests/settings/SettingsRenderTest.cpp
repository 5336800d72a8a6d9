/*
 * Takes the settings panes through their states and draws a picture after each step, so the order
 * of calls in a test decides what a picture shows. Beyond writing the pictures, the tests read
 * pixels back to check the recorder button's fill and the contrast of the storage link. Widgets
 * are measured in logical units and grabbed images in device pixels, so the helpers scale by the
 * image's pixel ratio before they look up a pixel.
 */
#include "settings/ConnectionsSettingsPane.h"
#include "settings/CopyShortcutPreview.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/PrivacyPolicyView.h"
#include "settings/ShortcutRecorderButton.h"
#include "settings/ShortcutsSettingsPane.h"
#include "settings/SettingsLinkButton.h"
#include "settings/StorageSettingsPane.h"

#include "kit/GlimmetColor.h"
#include "studio/StudioHarness.h"
#include "support/SettingsPalettes.h"

#include <QDir>

#include <cmath>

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

// Samples 6 units in from the child's left edge at half its height, to hit the fill and not the
// text. At a pixel ratio of 2, a child at (100, 40) that is 32 high gives the point (106, 56) and
// so the pixel (212, 112).
QColor centreOf(const QImage& image, const QWidget& child, const QWidget& top) {
    const QPoint at = child.mapTo(&top, QPoint(6, child.height() / 2));
    return image.pixelColor(at * image.devicePixelRatio());
}

// Relative luminance as WCAG defines it: the sRGB channels are made linear and then weighted,
// green the most and blue the least. Black gives 0 and white 1.
double luminance(QColor color) {
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The strongest contrast any pixel of the child's text has against the window behind it.
double peakContrast(const QImage& image, const QWidget& child, const QWidget& top, QColor window) {
    // The area covers the whole child, background included. Pixels that match the window score 1
    // and cannot raise the maximum, and the blended edges of letters score less than their solid
    // strokes, so the peak stands for the text colour itself.
    const QRect area(child.mapTo(&top, QPoint(0, 0)) * image.devicePixelRatio(),
                     child.size() * image.devicePixelRatio());
    const double back = luminance(window);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = luminance(image.pixelColor(x, y));
            // The lighter of the two goes on top, so the ratio is at least 1 on a light window as
            // well as a dark one. White on black gives 1.05 / 0.05 = 21, the highest possible.
            best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
        }
    return best;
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
        // The fill tells the two states apart: amber while idle, and the hover shade for as long
        // as the pane records.
        EXPECT_EQ(centreOf(idle, *pane.recorderButton(), pane).rgb(), GlimmetColor::amber().rgb());

        pane.toggleShortcutRecorder();
        const QImage recording = render(pane, scheme, QStringLiteral("general-recording-%1").arg(schemeName(scheme)));
        EXPECT_EQ(centreOf(recording, *pane.recorderButton(), pane).rgb(), GlimmetColor::amberHover().rgb());
        // Ends the recording so that the next picture differs from the idle one by the Option key
        // alone.
        pane.stopShortcutRecorder();

        pane.preview()->setOptionDown(true);
        render(pane, scheme, QStringLiteral("general-option-%1").arg(schemeName(scheme)));
        pane.preview()->setOptionDown(false);

        // Raises both issues for one picture. The refused chord leaves the shortcut's issue, and
        // the login issue is set directly in the settings, with the usual prefix in front of the
        // reason.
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
        // Almost twice the default height of 760, which gets more of the pane into one picture.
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
        // These changes come while the pane is already showing, so the second picture depends on
        // the pane following its sources and not just reading them once when it was made.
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
        // The outcome of the clean-up can arrive in a later round of the event loop, so the test
        // waits for the toast before drawing.
        ASSERT_TRUE(waitUntil([&] { return pane.toast().has_value(); }));
        const QImage image = render(pane, scheme, QStringLiteral("storage-%1").arg(schemeName(scheme)), {620, 860});
        // The folder link must read on either window, not in the palette's dark default blue.
        const auto* link = pane.findChild<SettingsLinkButton*>();
        ASSERT_NE(link, nullptr);
        // A link in the window's own colour would score 1. The limit applies to light and dark
        // alike, so one fixed dark blue could not pass on both.
        EXPECT_GE(peakContrast(image, *link, pane, settingsTestPalette(scheme).color(QPalette::Window)), 4.0)
            << schemeName(scheme);
        // The callback given to the pane returns false, so opening the folder counts as failed and
        // the last picture shows the pane after that.
        pane.openCapturesFolder();
        render(pane, scheme, QStringLiteral("storage-failed-%1").arg(schemeName(scheme)), {620, 860});
    }
}
