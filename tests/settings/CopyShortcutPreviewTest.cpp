/*
 * Checks the copy shortcut's title, hint and keys as a result of two inputs, the details
 * preference and whether Option is held, then checks that the preview widget gives the same words
 * to assistive technology.
 */
#include "settings/CopyShortcutPreview.h"

#include <gtest/gtest.h>

using namespace glimmet;

TEST(CopyPreviewTexts, OptionTurnsTheNextCopyOver) {
    const struct {
        bool includeDetails;
        bool optionDown;
        CopyPreviewTexts texts;
    } cases[] = {
        {true, false, {true, "Copy for Agent", "Hold Alt to switch for one copy.", {"↩"}}},
        {true, true, {false, "Copy Without Details", "Release Alt to switch back.", {"Alt", "↩"}}},
        {false, false, {false, "Copy Without Details", "Hold Alt to switch for one copy.", {"↩"}}},
        {false, true, {true, "Copy for Agent", "Release Alt to switch back.", {"Alt", "↩"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(copyPreviewTexts(c.includeDetails, c.optionDown), c.texts) << c.includeDetails << c.optionDown;
}

TEST(CopyShortcutPreview, FollowsThePreferenceAndOption) {
    CopyShortcutPreview preview(true);
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Copy for Agent"));
    preview.setOptionDown(true);
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Copy Without Details"));
    EXPECT_EQ(preview.accessibleDescription(), QStringLiteral("Release Alt to switch back."));
    // Option is still down here, so turning the preference off flips the outcome again: details
    // off with Option held gives "Copy for Agent", the table's fourth case.
    preview.setIncludeDetails(false);
    EXPECT_EQ(preview.accessibleName(), QStringLiteral("Copy for Agent"));
    EXPECT_EQ(CopyShortcutPreview::background(), QColor::fromRgbF(0.095f, 0.095f, 0.095f));
}
