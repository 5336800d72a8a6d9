/*
 * Follows the privacy policy from file to screen. The text is read as UTF-8, with one fixed line
 * in its place when that fails, then split at double line feeds, and each paragraph becomes a
 * selectable label that is bold if it is short enough for a heading.
 */
#include "settings/PrivacyPolicyView.h"

#include "settings/SettingsStyle.h"
#include "support/TempFolder.h"

#include <QLabel>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(PrivacyPolicyView, SplitsAtTwoLineFeedsAndKeepsEverything) {
    // Line feeds are paired from the left. Three of them leave one over at the start of the next
    // paragraph, four make an empty paragraph in between, and a pair at the end adds an empty last
    // one, so joining with two line feeds gives the text back.
    const struct {
        const char* text;
        QStringList paragraphs;
    } cases[] = {
        {"One\n\nTwo", {"One", "Two"}},
        {"One\n\n\nTwo", {"One", "\nTwo"}},
        {"One\n\n\n\nTwo", {"One", "", "Two"}},
        {" One \nstill one\n\n", {" One \nstill one", ""}},
        {"", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(PrivacyPolicyView::paragraphs(QString::fromUtf8(c.text)), c.paragraphs);
}

TEST(PrivacyPolicyView, ShortParagraphsAreHeadings) {
    EXPECT_TRUE(PrivacyPolicyView::isHeadline(QString(47, u'x')));
    // The limit is exclusive: 47 characters still make a heading, 48 do not.
    EXPECT_FALSE(PrivacyPolicyView::isHeadline(QString(48, u'x')));
    // Characters as the user sees them are not what counts: a line feed is one.
    EXPECT_TRUE(PrivacyPolicyView::isHeadline(QStringLiteral("\n") + QString(46, u'x')));
    EXPECT_TRUE(PrivacyPolicyView::isHeadline(PrivacyPolicyView::kUnavailable));
}

TEST(PrivacyPolicyView, AMissingOrBrokenFileReadsAsUnavailable) {
    TempFolder folder;
    folder.write(QStringLiteral("good.txt"), "Privacy\n\nNothing leaves — ever.");
    // A lone 0xE9 byte is é in Latin-1 but an incomplete sequence in UTF-8, so decoding fails.
    folder.write(QStringLiteral("latin1.txt"), "Caf\xe9");
    EXPECT_EQ(PrivacyPolicyView::readText(folder.file(QStringLiteral("good.txt"))),
              QStringLiteral("Privacy\n\nNothing leaves — ever."));
    EXPECT_EQ(PrivacyPolicyView::readText(folder.file(QStringLiteral("latin1.txt"))),
              QStringLiteral("Privacy policy unavailable."));
    EXPECT_EQ(PrivacyPolicyView::readText(folder.file(QStringLiteral("missing.txt"))),
              QStringLiteral("Privacy policy unavailable."));
}

TEST(PrivacyPolicyView, ShowsTheShippedTextAsSelectableParagraphs) {
    const QString& text = PrivacyPolicyView::text();
    ASSERT_NE(text, PrivacyPolicyView::kUnavailable);
    EXPECT_TRUE(text.contains(QStringLiteral("except to the phone you paired")));
    PrivacyPolicyView view;
    const QList<QLabel*> labels = view.widget()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), PrivacyPolicyView::paragraphs(text).size());
    for (QLabel* label : labels) {
        EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        EXPECT_EQ(label->font().bold(), PrivacyPolicyView::isHeadline(label->text())) << label->text().toStdString();
    }
    EXPECT_EQ(labels.first()->text(), QStringLiteral("Glimmet Privacy Policy"));
}
