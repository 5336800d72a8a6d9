/*
 * Checks the Settings window and the view inside it: which pane is open, how panes replace each
 * other, the version text, the privacy window and the colours of the sidebar. One number ties the
 * parts together: a section's enum value is also its row in the sidebar list, from general at 0 to
 * shortcuts at 3. A pane can be opened through openAt or by choosing a row, and either way the
 * current pane is destroyed and a new one built. Tests that need a pane declare the StudioHarness
 * before the window, so the studio outlives the window built on it. Two tests also save their
 * pictures in the build folder.
 */
#include "shell/SettingsWindow.h"

#include "settings/AboutGlimmetCard.h"
#include "settings/ConnectionsSettingsPane.h"
#include "settings/GeneralSettingsPane.h"
#include "settings/PrivacyPolicyView.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutsSettingsPane.h"
#include "settings/StorageSettingsPane.h"
#include "settings/SettingsStyle.h"
#include "shell/GlimmetSettingsView.h"
#include "studio/StudioHarness.h"
#include "support/SettingsPalettes.h"

#include "kit/GlimmetColor.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace glimmet;

// Names and enum values must agree in both directions: "storage" is at index 2, so it has to parse
// to the section with value 2 and turn back into "storage". Reordering the enum breaks this test
// and the row numbers used further down.
TEST(SettingsSection, NamesAreTheCaseNamesInOrder) {
    const QStringList names{QStringLiteral("general"), QStringLiteral("connections"), QStringLiteral("storage"),
                            QStringLiteral("shortcuts")};
    for (int i = 0; i < names.size(); ++i) {
        const auto section = settingsSectionFromName(names[i]);
        ASSERT_TRUE(section);
        EXPECT_EQ(int(*section), i);
        EXPECT_EQ(settingsSectionName(*section), names[i]);
    }
    // Matching is case sensitive, and an empty name is no section rather than a default one.
    // Falling back to General is left to the caller.
    EXPECT_FALSE(settingsSectionFromName(QStringLiteral("General")));
    EXPECT_FALSE(settingsSectionFromName({}));
}

TEST(SettingsWindow, IsAnOrdinaryWindowThatSwitchesPanes) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(window.minimumSize(), QSize(680, 500));
    EXPECT_EQ(window.size(), QSize(820, 646));
    EXPECT_EQ(window.section(), SettingsSection::general);

    EXPECT_TRUE(qobject_cast<GeneralSettingsPane*>(window.pane()));

    window.openAt(SettingsSection::shortcuts);
    EXPECT_EQ(window.section(), SettingsSection::shortcuts);
    // Opening by section must also move the list's selection, or the sidebar would point at
    // another pane than the one shown.
    EXPECT_EQ(window.findChild<QListWidget*>()->currentRow(), 3);
    EXPECT_TRUE(qobject_cast<ShortcutsSettingsPane*>(window.pane()));

    // Choosing a pane in the list opens it too.
    window.findChild<QListWidget*>()->setCurrentRow(2);
    EXPECT_EQ(window.section(), SettingsSection::storage);
    EXPECT_TRUE(qobject_cast<StorageSettingsPane*>(window.pane()));
    window.findChild<QListWidget*>()->setCurrentRow(1);
    EXPECT_TRUE(qobject_cast<ConnectionsSettingsPane*>(window.pane()));
}

TEST(SettingsWindow, VersionTextFallsBackPerEntry) {
    // Version and build fall back separately, to 0.1.0 and 1, and an entry counts only when it
    // holds a string. In the third case the number 2 is passed over but the string "7" is kept,
    // giving "Version 0.1.0 (7)". In the last the build is the number 9, so it reads 1.
    const struct {
        QVariantMap information;
        const char* text;
    } cases[] = {
        {{}, "Version 0.1.0 (1)"},
        {{{"build", QStringLiteral("42")}}, "Version 0.1.0 (42)"},
        {{{"version", 2}, {"build", QStringLiteral("7")}}, "Version 0.1.0 (7)"},
        {{{"version", QStringLiteral("1.2.3")}, {"build", 9}}, "Version 1.2.3 (1)"},
    };
    for (const auto& c : cases) EXPECT_EQ(aboutVersionText(c.information), QString::fromUtf8(c.text));
    EXPECT_EQ(aboutVersionText(applicationInformation()), QStringLiteral("Version 0.1.0 (1)"));
}

TEST(SettingsWindow, PanesSwapWithAFadeUnlessMotionIsReduced) {
    // Runs the same swap with and without the fade. Both must end in the same state, so the checks
    // on position, size and effect after the if block are shared.
    for (bool reduce : {false, true}) {
        StudioHarness h;
        h.motion->reduce = reduce;
        SettingsWindow window(*h.studio);
        window.show();
        GlimmetSettingsView* view = window.view();
        // A QPointer turns null once its widget is deleted, which lets the test see that the old
        // pane is gone without touching freed memory.
        QPointer<QWidget> general = window.pane();
        view->sidebar()->setCurrentRow(3);
        // The old pane goes at once either way; only its picture lingers for the fade.
        EXPECT_FALSE(general) << reduce;
        // This has to be read before the event loop runs again, since the fade could finish while
        // the test waits.
        EXPECT_EQ(view->transitioning(), !reduce);
        EXPECT_TRUE(qobject_cast<ShortcutsSettingsPane*>(window.pane()));
        if (!reduce) {
            // During the fade the new pane starts below its resting place and moves up to y 0. The
            // wait lets that finish before the final position is checked.
            EXPECT_GT(window.pane()->y(), 0);
            ASSERT_TRUE(waitUntil([&] { return !view->transitioning(); }, 5000));
        }
        EXPECT_EQ(window.pane()->y(), 0);
        EXPECT_EQ(window.pane()->size(), window.pane()->parentWidget()->size());
        // A graphics effect left on the pane would keep sending all its painting through an
        // offscreen picture after the fade is over.
        EXPECT_EQ(view->pane()->graphicsEffect(), nullptr);
    }
}

TEST(SettingsWindow, ReopeningAPaneBuildsItAnewAndStopsTheRecorder) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    window.show();
    auto* general = qobject_cast<GeneralSettingsPane*>(window.pane());
    ASSERT_TRUE(general);
    general->toggleShortcutRecorder();
    ASSERT_TRUE(general->recordingShortcut());
    // Held weakly, because the recorder must go away together with the General pane when another
    // section opens.
    QPointer<ShortcutRecorder> recorder = general->recorder();

    window.openAt(SettingsSection::shortcuts);
    auto* shortcuts = qobject_cast<ShortcutsSettingsPane*>(window.pane());
    ASSERT_TRUE(shortcuts);
    // Moves the pane away from its starting context, so that the check after reopening can tell a
    // new pane from one that was kept.
    shortcuts->setContext(ShortcutReferenceContext::live);
    EXPECT_FALSE(recorder);

    // Asking for the section that is already open still builds a new pane: the context set to live
    // above is back to all.
    window.openAt(SettingsSection::shortcuts);
    EXPECT_EQ(qobject_cast<ShortcutsSettingsPane*>(window.pane())->context(), ShortcutReferenceContext::all);
    window.openAt(SettingsSection::general);
    EXPECT_FALSE(qobject_cast<GeneralSettingsPane*>(window.pane())->recordingShortcut());
}

TEST(SettingsWindow, ThePrivacyLinkOpensThePrivacyText) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    window.show();
    // Stays null when no button carries the text, and the assertion then ends the test before the
    // click.
    QAbstractButton* link = nullptr;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("Privacy Policy")) link = button;
    ASSERT_TRUE(link);
    link->click();
    auto* view = qobject_cast<PrivacyPolicyView*>(window.privacyWindow());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    // value(0) gives an empty string for an empty list, so a view without text fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(view->shownParagraphs().value(0), QStringLiteral("Glimmet Privacy Policy"));
}

// The privacy text opens over Settings as its own window, not in a corner of the screen, and assistive
// technology finds it among the app's windows.
TEST(SettingsWindow, ThePrivacyTextOpensOverSettingsAsItsWindow) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    // Placed away from the screen's corner, so a privacy window that opened at the origin would
    // not pass as centred by chance.
    window.move(300, 200);
    window.show();
    window.showPrivacyPolicy();
    QWidget* privacy = window.privacyWindow();
    ASSERT_TRUE(privacy);
    ASSERT_TRUE(privacy->isWindow());
    EXPECT_EQ(privacy->parentWidget(), &window);
    // The native window handle exists only once the window has been created, so it is asserted
    // before its transient parent is read.
    ASSERT_TRUE(privacy->windowHandle());
    EXPECT_EQ(privacy->windowHandle()->transientParent(), window.windowHandle());
    // Compares the two centres by the sum of the horizontal and vertical distance. An offset of
    // (25, 10) gives 35 and passes, while (30, 15) gives 45 and fails.
    const QPoint offset = privacy->geometry().center() - window.geometry().center();
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << ", " << offset.y();

    // The application object's accessible children stand for its top-level windows. The loop looks
    // for the one that belongs to the privacy widget and checks the name a screen reader would
    // announce.
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_TRUE(app);
    bool found = false;
    for (int i = 0; i < app->childCount(); ++i) {
        QAccessibleInterface* child = app->child(i);
        if (child && child->object() == privacy) {
            found = true;
            EXPECT_EQ(child->text(QAccessible::Name), QStringLiteral("Privacy Policy"));
        }
    }
    EXPECT_TRUE(found);
}

TEST(SettingsWindow, RendersTheSidebarTilesAndTheAboutCard) {
    StudioHarness h;
    // Reduced motion makes the pane swap immediate, so the saved picture cannot catch a
    // half-finished fade.
    h.motion->reduce = true;
    SettingsWindow window(*h.studio);
    window.show();
    window.openAt(SettingsSection::storage);
    spinFor(400);
    const QImage image = window.grab().toImage();
    const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/renders");
    QDir().mkpath(folder);
    image.save(folder + QStringLiteral("/settings-window.png"));
    EXPECT_EQ(window.view()->sidebar()->count(), 4);
    // The width is measured on the list's parent, the column around it, and may lie anywhere from
    // 184 to 230 pixels.
    EXPECT_GE(window.view()->sidebar()->parentWidget()->width(), 184);
    EXPECT_LE(window.view()->sidebar()->parentWidget()->width(), 230);
}

// The selected section sits on the accent in light and dark alike, never on the desktop's own highlight.
TEST(SettingsWindow, TheSidebarSelectionIsTheAccent) {
    for (SettingsScheme scheme : {SettingsScheme::light, SettingsScheme::dark}) {
        SCOPED_TRACE(scheme == SettingsScheme::dark ? "dark" : "light");
        StudioHarness h;
        GlimmetSettingsView view(*h.studio, SettingsSection::storage, {});
        // The scheme comes from a palette set on the view itself, so the result does not depend on
        // the desktop the test runs on.
        view.setPalette(settingsTestPalette(scheme));
        view.setAutoFillBackground(true);
        view.resize(820, 620);
        view.show();
        spinFor(200);
        const QImage image = view.grab().toImage();
        const QString folder = QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/renders");
        QDir().mkpath(folder);
        image.save(folder +
                   QStringLiteral("/settings-window-%1.png").arg(scheme == SettingsScheme::dark ? "dark" : "light"));
        QListWidget* sidebar = view.sidebar();
        // Reads the colour of a row from the grabbed picture, 14 pixels in from its right edge at
        // half height. The row's rectangle is in the viewport's coordinates and must be mapped to
        // the view, because the picture covers the whole view.
        const auto colourAt = [&](int row) {
            const QRect item = sidebar->visualItemRect(sidebar->item(row));
            const QPoint at = sidebar->viewport()->mapTo(&view, QPoint(item.right() - 14, item.center().y()));
            // Widget positions are in logical pixels and the image is in device pixels. At a ratio
            // of 2, the point (100, 50) is read at (200, 100).
            return image.pixelColor(at * image.devicePixelRatio());
        };
        const QColor accent = GlimmetColor::amber();
        // Allows small rendering differences: the three channel differences must add up to less
        // than 24. Being 7 off in each channel gives 21 and counts as near, while 8 in each gives
        // 24 and does not.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 24;
        };
        // Row 2 is storage, the section the view was opened at. Row 0 is the counter-check, since
        // a sidebar painted in the accent all over would pass the first test alone.
        EXPECT_TRUE(near(colourAt(2), accent)) << colourAt(2).name().toStdString();
        EXPECT_FALSE(near(colourAt(0), accent));
        // The about card's version line below it is in the scheme's secondary tone too.
        const QList<QLabel*> labels = view.findChildren<QLabel*>();
        const auto version = std::find_if(labels.begin(), labels.end(),
                                          [](QLabel* l) { return l->text().startsWith(QStringLiteral("Version ")); });
        // Asserted before the iterator is used, because find_if returns the end of the list when
        // no label starts with "Version ".
        ASSERT_NE(version, labels.end());
        EXPECT_EQ((*version)->palette().color(QPalette::WindowText), SettingsStyle::secondary(scheme));
    }
}
