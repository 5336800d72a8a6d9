/*
 * Checks how a thought and its page become what a card shows: the frame for its state, the title,
 * capsule, date and time text, and the page's empty text and menu. The tests call the cardLook
 * functions directly with plain values, and those that walk a table print what identifies the row
 * when one fails. No studio or view is built. The state they share with other tests is the default
 * QLocale, which the time-of-day test replaces and sets to C at its end.
 */
#include "gallery/CardLook.h"

#include "kit/GlimmetColor.h"
#include "store/Thought.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace glimmet;
using cardLook::State;

TEST(CardLookTest, StateIsTheFirstMatchOfGroupSelectionAndHover) {
    struct Case {
        bool picked, selected, hovered;
        // A picked card counts as part of a group from two picked cards on: picked with a count of
        // 3 gives pickedInGroup, while the same flags with a count of 1 give selected. A count
        // above one does nothing for a card that is not picked itself.
        int pickedCount;
        State expected;
    };
    const Case cases[] = {
        {true, true, true, 2, State::pickedInGroup}, {true, false, false, 3, State::pickedInGroup},
        {true, true, false, 1, State::selected},     {false, true, true, 3, State::selected},
        {true, false, false, 1, State::selected},    {false, false, true, 2, State::hovered},
        {false, false, false, 2, State::plain},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cardLook::state(c.picked, c.selected, c.hovered, c.pickedCount), c.expected)
            << c.picked << c.selected << c.hovered << c.pickedCount;
    }
}

TEST(CardLookTest, EachStateHasItsFillAndBorder) {
    // QColor keeps alpha in 16 bits, so the expected colours go through fromRgbF as well. An 8-bit
    // alpha such as 217 for 0.85 would round differently and not compare equal.
    const auto white = [](float a) { return QColor::fromRgbF(1, 1, 1, a); };
    // The group and the single selection share 0.14 and 1.5, so the amber or white border is all
    // that tells them apart.
    EXPECT_EQ(cardLook::frame(State::pickedInGroup), (cardLook::Frame{0.14, GlimmetColor::amber(), 1.5}));
    EXPECT_EQ(cardLook::frame(State::selected), (cardLook::Frame{0.14, white(0.85f), 1.5}));
    EXPECT_EQ(cardLook::frame(State::hovered), (cardLook::Frame{0.10, white(0.24f), 0.75}));
    EXPECT_EQ(cardLook::frame(State::plain), (cardLook::Frame{0.06, white(0.11f), 0.75}));
}

TEST(CardLookTest, TitlesAndCapsules) {
    struct Case {
        const char* name;
        QStringList files;
        QString note;
        CaptureBadges badges;
        QString title;
        cardLook::Capsule capsule;
    };
    using Content = cardLook::Capsule::Content;
    const CaptureBadges none;
    // The narrated rows use one set of badges for a still and a recording alike, so the choice
    // between "Shot" and "Clip" has to come from the file's name.
    const CaptureBadges video{true, false, false};
    const CaptureBadges narratedVideo{true, true, false};
    // A note with text in it wins the title and gives its first line; then several files give
    // their count; then a single file is named by its badges and extension. The capsule ignores
    // the note: four files show "4 items" with or without one.
    const Case cases[] = {
        {"one screenshot", {"a.png"}, "", none, "Screenshot", {}},
        {"one recording", {"a.mp4"}, "", video, "Recording", {Content::play, {}}},
        {"four files", {"a.png", "b.png", "c.mp4", "d.png"}, "", none, "4 Captures", {Content::count, "4 items"}},
        {"four files with a note",
         {"a.png", "b.png", "c.png", "d.png"},
         "Login bug\nsecond line",
         none,
         "Login bug",
         {Content::count, "4 items"}},
        {"a blank note counts as none", {"a.png", "b.png"}, " \n\t", none, "2 Captures", {Content::count, "2 items"}},
        {"narrated still", {"a.png"}, "", narratedVideo, "Narrated Shot", {Content::play, {}}},
        {"narrated recording", {"a.mp4"}, "", narratedVideo, "Narrated Clip", {Content::play, {}}},
        {"voice on a capital MP4", {"a.MP4"}, "", narratedVideo, "Narrated Shot", {Content::play, {}}},
        {"no files at all", {}, "", none, "Screenshot", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Thought thought;
        thought.files = c.files;
        thought.note = c.note;
        EXPECT_EQ(cardLook::title(thought, c.badges), c.title);
        EXPECT_EQ(cardLook::capsule(thought, c.badges), c.capsule);
    }
}

TEST(CardLookTest, EachPageShowsItsOwnDate) {
    Thought thought;
    // Three different dates, so that showing the wrong one cannot pass by chance. Recent and Trash
    // fall back to the creation date while their own date is unset, which is why those checks come
    // before the two assignments below.
    thought.created = Date::fromUnixSeconds(1000);
    const Date shared = Date::fromUnixSeconds(2000);
    const Date trashed = Date::fromUnixSeconds(3000);
    EXPECT_EQ(cardLook::shownDate(thought, Page::recent), thought.created);
    EXPECT_EQ(cardLook::shownDate(thought, Page::trash), thought.created);
    thought.sharedAt = shared;
    thought.trashedAt = trashed;
    // The Shelf keeps to the creation date even when the other two are set.
    EXPECT_EQ(cardLook::shownDate(thought, Page::shelf), thought.created);
    EXPECT_EQ(cardLook::shownDate(thought, Page::recent), shared);
    EXPECT_EQ(cardLook::shownDate(thought, Page::trash), trashed);
}

// The time of day as the locale writes it short, never with seconds (the C locale's short form has them).
TEST(CardLookTest, TheTimeOfDayIsTheLocalesShortTimeWithoutSeconds) {
    Thought thought;
    // The 14 seconds are there to be left out: a format that kept them would show 15:07:14.
    thought.created = Date::fromDateTime(QDateTime(QDate(2026, 3, 4), QTime(15, 7, 14)));
    const struct {
        QLocale locale;
        QString shown;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral("3:07 PM")},
        {QLocale::c(), QStringLiteral("15:07")},
        {QLocale(QLocale::German, QLocale::Germany), QStringLiteral("15:07")},
        {QLocale(QLocale::Finnish, QLocale::Finland), QStringLiteral("15.07")},
    };
    for (const auto& c : cases) {
        // timeText takes no locale, so each row has to change the default of the whole process.
        QLocale::setDefault(c.locale);
        EXPECT_EQ(cardLook::timeText(thought, Page::shelf), c.shown) << c.locale.name().toStdString();
    }
    // Tests that run later in this process then start from the C locale, not from the Finnish one
    // of the last row.
    QLocale::setDefault(QLocale::c());
}

TEST(CardLookTest, EmptyPagesAndMenusByPage) {
    EXPECT_EQ(cardLook::emptyPage(Page::shelf).title, "Your Shelf is empty");
    EXPECT_EQ(cardLook::emptyPage(Page::home).title, "Your Shelf is empty");
    EXPECT_EQ(cardLook::emptyPage(Page::recent),
              (cardLook::EmptyPage{GlimmetGlyph::restore, "No shared captures yet",
                                   "Captures you copy or drag into another app stay here until cleaned up."}));
    EXPECT_EQ(cardLook::emptyPage(Page::trash),
              (cardLook::EmptyPage{GlimmetGlyph::delete_, "Trash is empty",
                                   "Discarded captures stay here for 24 hours before auto-deleting."}));
    EXPECT_EQ(cardLook::emptyPage(Page::shelf).caption,
              "Press Shift+↩ in the Editor to intentionally save captures here for later.");

    // Flattens a menu into one string per row, so that order, wording and kind are compared
    // together: "!" marks a destructive row and an empty string is the divider.
    const auto texts = [](Page page) {
        QStringList out;
        for (const cardLook::MenuItem& item : cardLook::menu(page)) out << (item.destructive ? "!" : "") + item.text;
        return out;
    };
    EXPECT_EQ(texts(Page::shelf), (QStringList{"Copy", "Open in Editor", "Show in Folder", "", "!Move to Trash"}));
    EXPECT_EQ(texts(Page::recent),
              (QStringList{"Save to Shelf", "Copy", "Open in Editor", "Show in Folder", "", "!Move to Trash"}));
    EXPECT_EQ(texts(Page::trash),
              (QStringList{"Restore to Shelf", "Copy", "Open in Editor", "Show in Folder", "", "!Delete Permanently"}));
    // In the Trash menu this leaves Restore to Shelf, Copy and Show in Folder as the rows that
    // select their card first.
    for (const cardLook::MenuItem& item : cardLook::menu(Page::trash)) {
        const bool onThisCardAlone = item.action == cardLook::MenuAction::openInEditor ||
                                     item.action == cardLook::MenuAction::divider || item.destructive;
        EXPECT_EQ(item.selectsFirst, !onThisCardAlone) << item.text.toStdString();
    }
}
