/*
 * Tests the parts from which settings panes are put together, on their own and without a studio:
 * groups with padded rows and dividers, labels, badges, the switch row and the form that centres
 * its column. A group wraps each added row in a frame, so the tests reach that frame through the
 * row's parent. Positions are known only once a widget has been shown and laid out, so the
 * geometry tests do that before they measure.
 */
#include "settings/SettingsForm.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsStatusBadge.h"
#include "settings/SettingsSwitch.h"
#include "settings/SettingsToggleRow.h"

#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "settings/SettingsText.h"
#include "support/SettingsPalettes.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(SettingsGroup, DrawsDividersOnlyBetweenRowsShown) {
    SettingsGroup group(QStringLiteral("Activation"), GlimmetGlyph::brandMark, 12);
    group.addRow(new QLabel(QStringLiteral("one")));
    group.show();
    EXPECT_EQ(group.visibleDividerCount(), 0);

    auto* optional = new QLabel(QStringLiteral("issue"));
    optional->hide();
    group.addRow(optional);
    group.addRow(new QLabel(QStringLiteral("three")));
    // The group holds three rows but shows two, so there is one divider; the hidden row in the
    // middle does not bring a second.
    EXPECT_EQ(group.visibleDividerCount(), 1);

    optional->show();
    EXPECT_EQ(group.visibleDividerCount(), 2);
    // With the first row gone, the next shown row has no divider above it.
    group.rows().first()->hide();
    EXPECT_EQ(group.visibleDividerCount(), 1);
    // The frame around the row is hidden along with it, or its padding would leave a gap at the
    // top of the group.
    EXPECT_FALSE(group.rows()[0]->parentWidget()->isVisible());
}

TEST(SettingsGroup, TheHeadingIsAHeadingAndItsGlyphIsHidden) {
    SettingsGroup group(QStringLiteral("Activation"), GlimmetGlyph::brandMark, 12);
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(group.heading());
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Activation"));
    // Assistive technology gets the group's name from the heading, and the glyph beside it is kept
    // out of its way.
    EXPECT_TRUE(KitAccessibility::isHidden(group.icon()));
    EXPECT_EQ(group.icon()->iconSize(), 17);
}

TEST(SettingsGroup, PadsEachRowByThePanesRowPadding) {
    // Two values show that the padding comes from the constructor's argument and is not a constant
    // of the group.
    for (int padding : {12, 7}) {
        SettingsGroup group(QStringLiteral("Group"), GlimmetGlyph::shelf, padding);
        auto* row = new QLabel(QStringLiteral("row"));
        group.addRow(row);
        group.resize(400, 200);
        group.show();
        // Makes the layouts run now; the row and its frame have no settled geometry before that.
        group.adjustSize();
        const QRect frame = row->parentWidget()->geometry();
        EXPECT_EQ(row->geometry().top(), padding);
        // QRect::bottom() is the last row of pixels inside the rectangle, one less than top plus
        // height, hence the extra 1. A row 16 high at top 12 has its bottom at 27, and in a frame
        // of 40 that leaves 40 - 27 - 1 = 12 below it.
        EXPECT_EQ(frame.height() - row->geometry().bottom() - 1, padding);
    }
}

TEST(SettingsGroup, LooksDifferentInLightAndDark) {
    const struct {
        QPalette palette;
        QColor glyph;
        QColor card;
    } cases[] = {
        {settingsTestPalette(SettingsScheme::light), QColor(162, 132, 94), QColor(255, 255, 255)},
        {settingsTestPalette(SettingsScheme::dark), GlimmetColor::amber(), QColor::fromRgbF(1, 1, 1, 0.048f)},
    };
    for (const auto& c : cases) {
        QWidget window;
        // The palette is set on the parent alone. The group inherits it, and the scheme is worked
        // out from the group's inherited palette, so a pane follows its window without being told.
        window.setPalette(c.palette);
        auto* group = new SettingsGroup(QStringLiteral("Copying & Saving"), GlimmetGlyph::shelf, 12, &window);
        group->addRow(new QLabel(QStringLiteral("row")));
        EXPECT_EQ(SettingsStyle::headingGlyph(settingsScheme(group->palette())), c.glyph);
        EXPECT_EQ(SettingsStyle::cardFill(settingsScheme(group->palette())), c.card);
    }
}

TEST(SettingsStatusBadge, TonesTakeTheirColours) {
    EXPECT_EQ(SettingsStatusBadge::toneColor(SettingsStatusBadge::Tone::positive, SettingsScheme::light),
              GlimmetColor::green());
    EXPECT_EQ(SettingsStatusBadge::toneColor(SettingsStatusBadge::Tone::warning, SettingsScheme::dark),
              GlimmetColor::amber());
    EXPECT_EQ(SettingsStatusBadge::toneColor(SettingsStatusBadge::Tone::neutral, SettingsScheme::dark),
              SettingsStyle::secondary(SettingsScheme::dark));
    // Never cut: the badge keeps its whole title.
    SettingsStatusBadge badge(QStringLiteral("Connected"), SettingsStatusBadge::Tone::positive);
    EXPECT_EQ(badge.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Wider than the bare text, since the badge also needs room around its title.
    EXPECT_GT(badge.sizeHint().width(), QFontMetrics(badge.font()).horizontalAdvance(QStringLiteral("Connected")));
}

TEST(SettingsRowLabel, ALongDescriptionWrapsInsteadOfBeingCut) {
    SettingsRowLabel bare(QStringLiteral("Open at login"));
    // Without a description or a badge the label reports none, instead of an empty text or an
    // empty badge.
    EXPECT_FALSE(bare.description());
    EXPECT_FALSE(bare.badge());

    SettingsRowLabel label(QStringLiteral("Include agent details"), QStringLiteral("New"),
                           SettingsStatusBadge::Tone::warning,
                           QStringLiteral("Add close-ups, mark locations and timestamps to marked captures, and "
                                          "a great deal more text that cannot fit on one line of a narrow row."));
    ASSERT_TRUE(label.badge());
    EXPECT_EQ(label.badge()->title(), QStringLiteral("New"));
    // At 180 wide the description takes more lines than at 1200, so the label must ask for more
    // height. One that cut its text would ask for the same height at both.
    EXPECT_GT(label.heightForWidth(180), label.heightForWidth(1200));
}

TEST(SettingsToggleRow, TheSwitchIsNamedByTheRowAndShowsWhatTheBindingReadsBack) {
    // These two stand in for a setting and for a system that may turn a change down; the row
    // reaches them through its getter and setter.
    bool stored = false;
    bool refuse = false;
    SettingsToggleRow row(QStringLiteral("Open at login"), std::nullopt,
                          {[&] { return stored; },
                           [&](bool on) {
                               if (!refuse) stored = on;
                           }});
    EXPECT_EQ(row.toggle()->accessibleName(), QStringLiteral("Open at login"));
    EXPECT_FALSE(row.label()->description());
    row.toggle()->click();
    EXPECT_TRUE(stored);
    EXPECT_TRUE(row.isOn());
    refuse = true;
    // The click asks for off and the setter ignores it. The row then reads the getter again, finds
    // true and puts the switch back to on, so it does not show a state that was not stored.
    row.toggle()->click();
    EXPECT_TRUE(stored);
    EXPECT_TRUE(row.isOn());
}

TEST(SettingsForm, KeepsItsColumnCentredAndAtMost630Wide) {
    SettingsForm form;
    auto* group = new SettingsGroup(QStringLiteral("Group"), GlimmetGlyph::shelf, 12);
    group->addRow(new QLabel(QStringLiteral("row")));
    form.addItem(group);
    form.resize(1000, 500);
    form.show();
    // Lets the pending layout work run, so the column's geometry matches the new size.
    QCoreApplication::processEvents();
    const QRect column = form.column()->geometry();
    EXPECT_EQ(column.width(), 630);
    // A tolerance of 1 is needed because QRect::center() rounds down: in a viewport 1000 wide the
    // column spans 185 to 814, which gives 499 against 500.
    EXPECT_NEAR(column.center().x(), form.viewport()->width() / 2, 1);
    EXPECT_EQ(column.top(), 12);

    form.resize(500, 500);
    QCoreApplication::processEvents();
    // Below the maximum width the column fills the viewport except for a margin of 24 on either
    // side. A viewport 500 wide leaves 500 - 48 = 452.
    EXPECT_EQ(form.column()->geometry().left(), 24);
    EXPECT_EQ(form.column()->geometry().width(), form.viewport()->width() - 48);
}
