/*
 * Checks three places where the app's own terms meet Qt's: modifier flags turned into the island's
 * mask, pasteboard items turned into MIME data, and questions turned into message boxes with a
 * numbered answer. The first two are plain conversions compared by value; the last is
 * asynchronous, so the tests act on the open box and wait for the callback.
 */
#include "platform/KeyCodes.h"
#include "platform/Screens.h"
#include "shell/QtAlerts.h"
#include "shell/QtPasteboard.h"
#include "shell/QtScreens.h"

#include "support/QtWait.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace glimmet;

// ⌘ is Ctrl and ⌃ is Super, as every Linux app uses Ctrl for copy, undo and quit.
TEST(QtScreens, ModifiersBecomeTheIslandsMask) {
    EXPECT_EQ(modifierFlagsForQt(Qt::NoModifier), 0u);
    EXPECT_EQ(modifierFlagsForQt(Qt::ShiftModifier), unsigned(kModifierShift));
    EXPECT_EQ(modifierFlagsForQt(Qt::ControlModifier | Qt::AltModifier), unsigned(kModifierCommand | kModifierOption));
    // The keypad flag has no place in the mask and is dropped, so only the control bit is left.
    EXPECT_EQ(modifierFlagsForQt(Qt::MetaModifier | Qt::KeypadModifier), unsigned(kModifierControl));
}

TEST(QtPasteboard, FilesGoAsUrlsAndAsAFileListTextsAsPlainText) {
    // The caller owns the returned object, hence the unique_ptr. The items cover a file alone, a
    // file with a note, and a note alone.
    const std::unique_ptr<QMimeData> data(QtPasteboard::mimeData({
        {QStringLiteral("/tmp/Captures/A B.png"), std::nullopt},
        {QStringLiteral("/tmp/Captures/C.mp4"), QStringLiteral("note one")},
        {std::nullopt, QStringLiteral("note two")},
    }));
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/Captures/A B.png")),
                                         QUrl::fromLocalFile(QStringLiteral("/tmp/Captures/C.mp4"))}));
    // The first line names the operation, then comes one encoded URL per line with no newline at
    // the end.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              QByteArray("copy\nfile:///tmp/Captures/A%20B.png\nfile:///tmp/Captures/C.mp4"));
    // The first item has no text and adds no blank line: two notes give exactly one line break.
    EXPECT_EQ(data->text(), QStringLiteral("note one\nnote two"));

    const std::unique_ptr<QMimeData> textOnly(QtPasteboard::mimeData({{std::nullopt, QStringLiteral("x")}}));
    EXPECT_FALSE(textOnly->hasUrls());
    EXPECT_EQ(textOnly->text(), QStringLiteral("x"));
}

TEST(QtAlerts, AnswersWithTheChosenButtonAndTheFirstOnEscape) {
    QtAlerts alerts;
    std::optional<int> answer;
    // ask() returns while the box is still open. The answer is the button's index in the list
    // passed in: 0 for Keep Capturing, 1 for Quit Glimmet.
    alerts.ask({QStringLiteral("Quit before this capture finishes?"),
                QStringLiteral("Your current capture may be lost."),
                {QStringLiteral("Keep Capturing"), QStringLiteral("Quit Glimmet")}},
               [&](int button) { answer = button; });
    ASSERT_TRUE(alerts.current());
    EXPECT_EQ(alerts.current()->text(), QStringLiteral("Quit before this capture finishes?"));
    EXPECT_EQ(alerts.current()->informativeText(), QStringLiteral("Your current capture may be lost."));
    const QList<QAbstractButton*> buttons = alerts.current()->buttons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(alerts.current()->defaultButton()->text(), QStringLiteral("Keep Capturing"));
    // Never hidden under the floating island.
    EXPECT_TRUE(alerts.current()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Found by text, because a message box may order its buttons by platform style rather than in
    // the order they were added.
    for (QAbstractButton* b : buttons) {
        if (b->text() == u"Quit Glimmet") b->click();
    }
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 1);

    // Emptied, or the next wait would end at once on the old answer 1.
    answer.reset();
    alerts.ask({QStringLiteral("Q"), {}, {QStringLiteral("Keep Capturing"), QStringLiteral("Quit Glimmet")}},
               [&](int button) { answer = button; });
    ASSERT_TRUE(alerts.current());
    // Escape in a Qt dialog ends in reject(), so this takes the same way without a key event. No
    // button is clicked, and the answer is still index 0.
    alerts.current()->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, 0);
}
