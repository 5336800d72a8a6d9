/*
 * Checks that the settings panes use the app's own buttons, pickers, menus and scroll bar. Each
 * test builds a pane on a fresh harness, gives it a light or dark palette, shows it at a set size
 * and then inspects its child widgets or its pixels. The storage pane loads in the background, so
 * the picker tests wait for that before they open the menu. Pictures taken on the way are saved in
 * the build folder.
 */
#include "settings/ConnectionsSettingsPane.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsPicker.h"
#include "settings/StorageSettingsPane.h"

#include "kit/DestructiveMenuStyle.h"
#include "kit/KitFont.h"
#include "studio/StudioHarness.h"
#include "support/SettingsPalettes.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace glimmet;

namespace {

// Holds a factory and not a pane, because a pane needs a studio that exists only inside the loop,
// and a new one is made for each scheme.
struct PaneCase {
    const char* name;
    std::function<std::unique_ptr<QWidget>(Studio&)> make;
};

const PaneCase kPanes[] = {
    {"general", [](Studio& s) { return std::make_unique<GeneralSettingsPane>(s); }},
    {"connections", [](Studio& s) { return std::make_unique<ConnectionsSettingsPane>(s); }},
    {"storage",
     [](Studio& s) { return std::make_unique<StorageSettingsPane>(s, [](const QString&) { return false; }); }},
};

// Sets the palette before the pane is shown, so it is already in the right scheme when it is first
// drawn, and runs the event loop before grabbing, so layouts have settled. The picture is saved
// before the caller checks anything, which leaves it there to look at when a test fails.
QImage shown(QWidget& pane, SettingsScheme scheme, QSize size, const QString& name) {
    pane.setPalette(settingsTestPalette(scheme));
    pane.setAutoFillBackground(true);
    pane.resize(size);
    pane.show();
    spinFor(300);
    const QImage image = pane.grab().toImage();
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/settings/renders");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
    return image;
}

}  // namespace

// Every button and picker of every pane is drawn in the app's own compact capsule and font, not the desktop's.
TEST(SettingsControls, EveryButtonAndPickerIsOurs) {
    // The app's font has to be loaded before the controls are made, as the family of each button's
    // font is compared with it below.
    ASSERT_TRUE(KitFont::ensureLoaded());
    for (const PaneCase& c : kPanes)
        for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
            SCOPED_TRACE(c.name);
            StudioHarness h;
            std::unique_ptr<QWidget> pane = c.make(*h.studio);
            const QImage image =
                shown(*pane, scheme, {620, 900},
                      QStringLiteral("controls-%1-%2")
                          .arg(QLatin1String(c.name), scheme == SettingsScheme::dark ? "dark" : "light"));
            for (QPushButton* button : pane->findChildren<QPushButton*>()) {
                SCOPED_TRACE(button->text().toStdString());
                // findChildren searches nested children too, so a plain QPushButton at any depth
                // in the pane fails this cast.
                auto* ours = qobject_cast<SettingsButton*>(button);
                ASSERT_TRUE(ours);
                EXPECT_EQ(ours->sizeHint().height(), 32);
                EXPECT_EQ(ours->font().family(), KitFont::family());
            }
            for (QComboBox* box : pane->findChildren<QComboBox*>()) {
                ASSERT_TRUE(qobject_cast<SettingsPicker*>(box));
                EXPECT_EQ(box->sizeHint().height(), 32);
            }
        }
}

// The retention picker opens a menu of its choices with the current one checked; a choice there is the
// combo box's `activated`, which the pane acts on.
TEST(SettingsControls, ThePickerChoosesFromAMenu) {
    StudioHarness h;
    StorageSettingsPane pane(*h.studio, [](const QString&) { return false; });
    shown(pane, SettingsScheme::light, {620, 900}, QStringLiteral("controls-picker"));
    ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
    auto* picker = qobject_cast<SettingsPicker*>(pane.retentionPicker());
    ASSERT_TRUE(picker);
    const int before = picker->currentIndex();
    picker->showPopup();
    ASSERT_TRUE(picker->menu());
    const QList<QAction*> rows = picker->menu()->actions();
    // The menu has to hold one row for each choice before the loop pairs them by index.
    ASSERT_EQ(rows.size(), picker->count());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->text(), picker->itemText(i));
        EXPECT_EQ(rows[i]->isChecked(), i == before);
    }
    // The choice after the current one, wrapping at the end: with four choices and the last one
    // current, (3 + 1) % 4 gives 0. With two or more choices it differs from the current one.
    const int other = (before + 1) % picker->count();
    // QComboBox emits activated when the user makes a choice but not when setCurrentIndex is
    // called, so the picker has to send it itself for a row of its own menu. Exactly one is
    // expected, or the pane would act twice on one choice.
    QSignalSpy activated(picker, &QComboBox::activated);
    rows[other]->trigger();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated[0][0].toInt(), other);
    EXPECT_EQ(picker->currentIndex(), other);
    picker->hidePopup();
    // The menu may outlive the call that closes it, so the test waits until the picker has let go
    // of it.
    EXPECT_TRUE(waitUntil([&] { return !picker->menu(); }));
}

// The picker's menu is drawn in the app's menu look on a panel of the window's appearance, not the
// desktop's stock popup.
TEST(SettingsControls, ThePickersMenuFollowsTheWindowsAppearance) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        const bool dark = scheme == SettingsScheme::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        StudioHarness h;
        StorageSettingsPane pane(*h.studio, [](const QString&) { return false; });
        shown(pane, scheme, {620, 900}, QStringLiteral("controls-picker-%1").arg(dark ? "dark" : "light"));
        ASSERT_TRUE(waitUntil([&] { return !pane.loading(); }));
        auto* picker = qobject_cast<SettingsPicker*>(pane.retentionPicker());
        ASSERT_TRUE(picker);
        picker->showPopup();
        ASSERT_TRUE(picker->menu());
        EXPECT_TRUE(qobject_cast<DestructiveMenuStyle*>(picker->menu()->style()));
        // RGB32 has no alpha channel, so each pixel is judged by its colour alone.
        const QImage menu = picker->menu()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        menu.save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/settings/renders/picker-menu-%1.png")
                      .arg(dark ? "dark" : "light"));
        // Lightness runs from 0 to 255, so a pixel below 128 is in the darker half; the comparison
        // adds 1 or 0 to the count.
        int darkPixels = 0;
        for (int y = 0; y < menu.height(); ++y)
            for (int x = 0; x < menu.width(); ++x) darkPixels += menu.pixelColor(x, y).lightness() < 128;
        // Text and check marks go against the panel's own shade, so the limits leave a fifth of
        // the area for them. In a dark menu of 200 by 100 pixels, more than 16,000 of the 20,000
        // must be dark.
        const double darkShare = double(darkPixels) / (menu.width() * menu.height());
        if (dark)
            EXPECT_GT(darkShare, 0.8);
        else
            EXPECT_LT(darkShare, 0.2);
        picker->hidePopup();
        EXPECT_TRUE(waitUntil([&] { return !picker->menu(); }));
    }
}

// The pane scrolls only when its content is taller than the window, on a slim bar without arrows.
TEST(SettingsControls, StorageScrollsOnlyWhenItOverflows) {
    const struct {
        const char* name;
        int height;
        bool bar;
    } cases[] = {{"tall", 900, false}, {"short", 320, true}};
    // The width stays at 620 and the content is the same, so the height alone decides whether the
    // bar is needed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StudioHarness h;
        StorageSettingsPane pane(*h.studio, [](const QString&) { return false; });
        shown(pane, SettingsScheme::dark, {620, c.height}, QStringLiteral("controls-scroll-%1").arg(c.name));
        QScrollBar* bar = pane.verticalScrollBar();
        EXPECT_EQ(bar->isVisible(), c.bar);
        if (!c.bar) continue;
        EXPECT_LE(bar->width(), 10);
        // QScrollBar's own initStyleOption is protected, so the option is filled in by hand with
        // the range, page step and position from which a style works out the parts of the bar.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.pageStep = bar->pageStep();
        option.sliderPosition = bar->sliderPosition();
        // An empty rectangle means the style reserves no room for the arrow, so none is drawn and
        // the groove gets the full length.
        for (QStyle::SubControl arrow : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine})
            EXPECT_TRUE(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).isEmpty());
    }
}
