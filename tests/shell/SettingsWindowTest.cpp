#include "shell/SettingsWindow.h"

#include <QLabel>
#include <QListWidget>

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
    SettingsWindow window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(window.minimumSize(), QSize(680, 500));
    EXPECT_EQ(window.size(), QSize(820, 646));
    EXPECT_EQ(window.section(), SettingsSection::general);

    window.openAt(SettingsSection::shortcuts);
    EXPECT_EQ(window.section(), SettingsSection::shortcuts);
    EXPECT_EQ(window.findChild<QListWidget*>()->currentRow(), 3);
    QStringList titles;
    for (QLabel* label : window.findChildren<QLabel*>()) titles << label->text();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Shortcuts")});

    // Choosing a pane in the list opens it too.
    window.findChild<QListWidget*>()->setCurrentRow(2);
    EXPECT_EQ(window.section(), SettingsSection::storage);
}
