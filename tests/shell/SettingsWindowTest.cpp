#include "shell/SettingsWindow.h"

#include "settings/GeneralSettingsPane.h"
#include "settings/PrivacyPolicyView.h"
#include "settings/ShortcutRecorder.h"
#include "settings/ShortcutsSettingsPane.h"
#include "studio/StudioHarness.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(SettingsSection, NamesAreTheCaseNamesInOrder) {
    const QStringList names{QStringLiteral("general"), QStringLiteral("connections"), QStringLiteral("storage"),
                            QStringLiteral("shortcuts")};
    for (int i = 0; i < names.size(); ++i) {
        const auto section = settingsSectionFromName(names[i]);
        ASSERT_TRUE(section);
        EXPECT_EQ(int(*section), i);
        EXPECT_EQ(settingsSectionName(*section), names[i]);
    }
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
    EXPECT_EQ(window.findChild<QListWidget*>()->currentRow(), 3);
    EXPECT_TRUE(qobject_cast<ShortcutsSettingsPane*>(window.pane()));

    // Choosing a pane in the list opens it too; Storage shows only its title so far.
    window.findChild<QListWidget*>()->setCurrentRow(2);
    EXPECT_EQ(window.section(), SettingsSection::storage);
    QStringList titles;
    for (QLabel* label : window.pane()->findChildren<QLabel*>()) titles << label->text();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Storage")});
}

TEST(SettingsWindow, ReopeningAPaneBuildsItAnewAndStopsTheRecorder) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    window.show();
    auto* general = qobject_cast<GeneralSettingsPane*>(window.pane());
    ASSERT_TRUE(general);
    general->toggleShortcutRecorder();
    ASSERT_TRUE(general->recordingShortcut());
    QPointer<ShortcutRecorder> recorder = general->recorder();

    window.openAt(SettingsSection::shortcuts);
    auto* shortcuts = qobject_cast<ShortcutsSettingsPane*>(window.pane());
    ASSERT_TRUE(shortcuts);
    shortcuts->setContext(ShortcutReferenceContext::live);
    EXPECT_FALSE(recorder);

    window.openAt(SettingsSection::shortcuts);
    EXPECT_EQ(qobject_cast<ShortcutsSettingsPane*>(window.pane())->context(), ShortcutReferenceContext::all);
    window.openAt(SettingsSection::general);
    EXPECT_FALSE(qobject_cast<GeneralSettingsPane*>(window.pane())->recordingShortcut());
}

TEST(SettingsWindow, ThePrivacyLinkOpensThePrivacyText) {
    StudioHarness h;
    SettingsWindow window(*h.studio);
    window.show();
    QPushButton* link = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Privacy Policy")) link = button;
    ASSERT_TRUE(link);
    link->click();
    auto* view = qobject_cast<PrivacyPolicyView*>(window.privacyWindow());
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->shownParagraphs().value(0), QStringLiteral("Glimmet Privacy Policy"));
}
