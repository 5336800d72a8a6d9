/*
 * Compares the rows that moreMenuRows::rows builds for a state with the expected menu, written as
 * lines of text, so no widget is needed. Each state starts from a default MoreMenuState, and
 * with() changes just the fields a case is about. kHead, tail and editorGroup supply the stretches
 * that many expected lists share. The tests cover the pages and editor states, then the rows about
 * the iPhone session, then the device submenu.
 */
#include "workspace/MoreMenuRows.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glimmet;

namespace {

// Fields that `change` leaves alone keep their defaults, so a new default in MoreMenuState can
// alter the expected rows of many cases at once.
MoreMenuState with(std::function<void(MoreMenuState&)> change) {
    MoreMenuState s;
    change(s);
    return s;
}

// One line per row: "—" for a separator, else the title, its key, and [grey], [red] or [check].
QStringList describe(const QList<MoreMenuRow>& rows) {
    QStringList lines;
    for (const MoreMenuRow& row : rows) {
        if (row.kind == MoreMenuRow::Kind::separator) {
            lines << QStringLiteral("—");
            continue;
        }
        QString line = row.title;
        // A submenu shows up as this one line; its own rows are not listed here, and
        // DeviceToolSubmenu describes them separately.
        if (row.kind == MoreMenuRow::Kind::submenu) line += QStringLiteral(" ▸");
        if (!row.key.isEmpty()) line += u' ' + row.key;
        // The marks have a fixed order, which the expected lines must follow: a greyed destructive
        // row ends in "[grey] [red]", never the other way round.
        if (row.greyed) line += QStringLiteral(" [grey]");
        if (row.destructive) line += QStringLiteral(" [red]");
        if (row.checked) line += QStringLiteral(" [check]");
        lines << line;
    }
    return lines;
}

// The rows at the top of the menu, the same in every state of OneListPerState. They end without a
// separator, because each group after them starts with its own.
const QStringList kHead{QStringLiteral("Keyboard Shortcuts"), QStringLiteral("Settings… Ctrl+,")};
// The end of the menu on `page`, which leaves out the row that would lead to the page itself. The
// shelf gets "Show Shared" and "Show Trash", while home and the editor get all three.
QStringList tail(Page page) {
    QStringList lines{QStringLiteral("—")};
    if (page != Page::shelf) lines << QStringLiteral("Show Shelf");
    if (page != Page::recent) lines << QStringLiteral("Show Shared");
    if (page != Page::trash) lines << QStringLiteral("Show Trash");
    lines << QStringLiteral("Show in Folder Ctrl+O") << QStringLiteral("Import Media… Ctrl+I") << QStringLiteral("—")
          << QStringLiteral("Quit Glimmet Ctrl+Q");
    return lines;
}

// An open draft on the editor page, copyable.
void editorDraft(MoreMenuState& s, int files) {
    s.page = Page::editor;
    s.canCopy = s.editingDraft = s.hasSelection = true;
    s.selectedFiles = files;
    // The copy row takes its title from this label, so "Copy" becomes "Copy Ctrl+C" and the home
    // case below reads "Copy 2 Captures Ctrl+C".
    s.defaultCopyLabel = QStringLiteral("Copy");
}

// The editor's note and marks rows. An empty `deleteKey` means no delete row, but the separator
// ahead of it stays, so together with tail the list has two separators in a row. `greyed` reaches
// only the undo and delete rows; the note row and the two marks rows stay enabled.
QStringList editorGroup(const QString& deleteKey, bool greyed = false) {
    const QString grey = greyed ? QStringLiteral(" [grey]") : QString();
    QStringList lines{QStringLiteral("—"),
                      QStringLiteral("Add or Edit Note"),
                      QStringLiteral("—"),
                      QStringLiteral("Undo Ctrl+Z") + grey,
                      QStringLiteral("Clear Marks"),
                      QStringLiteral("Toggle Marks"),
                      QStringLiteral("—")};
    if (!deleteKey.isEmpty()) lines << QStringLiteral("Delete Capture ") + deleteKey + grey + QStringLiteral(" [red]");
    return lines;
}

struct MenuCase {
    // Goes into the failure trace, since the row lists alone don't tell which state they came
    // from.
    const char* name;
    MoreMenuState state;
    QStringList rows;
};

}  // namespace

TEST(MoreMenuRows, OneListPerState) {
    const MenuCase cases[] = {
        {"home without a live stack", MoreMenuState{}, kHead + tail(Page::home)},
        {"home with a marked draft stack", with([](auto& s) {
             // Marks on the captures to be copied are what add the second copy row, "Copy Without
             // Details".
             s.canCopy = s.hasLiveStack = s.editingDraft = s.copyTargetsHaveMarks = true;
             s.defaultCopyLabel = QStringLiteral("Copy 2 Captures");
         }),
         kHead +
             QStringList{"—", "Show Captures", "Move to Shelf Ctrl+S", "Discard Entire Draft Ctrl+⌫ [red]",
                         "Copy 2 Captures Ctrl+C", "Copy Without Details Alt+↩"} +
             tail(Page::home)},
        {"home stack while recording: nothing to save or copy",
         with([](auto& s) { s.canCopy = s.hasLiveStack = s.busy = true; }), kHead + tail(Page::home)},
        {"editor draft of one file", with([](auto& s) { editorDraft(s, 1); }),
         kHead +
             QStringList{"—", "Connect Device", "Move to Shelf Ctrl+S", "Discard Entire Draft Ctrl+⌫ [red]",
                         "Copy Ctrl+C"} +
             editorGroup({}) + tail(Page::editor)},
        {"editor draft of two files, live source", with([](auto& s) {
             // With a second file a single capture can be deleted from the draft. Its key is
             // Ctrl+Shift+⌫, as Ctrl+⌫ already belongs to discarding the whole draft.
             editorDraft(s, 2);
             // A live source turns "Connect Device" into "Show Live Preview"; companionLive does
             // the same in the next case.
             s.usingUSB = true;
         }),
         kHead +
             QStringList{"—", "Show Live Preview", "Move to Shelf Ctrl+S", "Discard Entire Draft Ctrl+⌫ [red]",
                         "Copy Ctrl+C"} +
             editorGroup(QStringLiteral("Ctrl+Shift+⌫")) + tail(Page::editor)},
        {"editor of a shelf thought", with([](auto& s) {
             editorDraft(s, 1);
             // Outside a draft there is no discard row. That frees Ctrl+⌫ for "Delete Capture",
             // which is offered here even for a single file.
             s.editingDraft = false;
             s.companionLive = true;
         }),
         kHead + QStringList{"—", "Show Live Preview", "Move to Shelf Ctrl+S", "Copy Ctrl+C"} +
             editorGroup(QStringLiteral("Ctrl+⌫")) + tail(Page::editor)},
        {"editor while a note is written", with([](auto& s) {
             editorDraft(s, 2);
             s.writing = s.copyTargetsHaveMarks = true;
             // The second copy row offers the opposite of the setting: with details included by
             // default it reads "Copy Without Details", and with them off it reads "Copy for
             // Agent".
             s.includeAgentDetails = false;
         }),
         kHead +
             QStringList{"—", "Connect Device [grey]", "Move to Shelf Ctrl+S [grey]",
                         "Discard Entire Draft Ctrl+⌫ [grey] [red]", "Copy Ctrl+C [grey]",
                         "Copy for Agent Alt+↩ [grey]"} +
             editorGroup(QStringLiteral("Ctrl+Shift+⌫"), true) + tail(Page::editor)},
        {"editor while narrating", with([](auto& s) {
             editorDraft(s, 1);
             // Narrating greys the device row and both copy rows but leaves saving and discarding
             // enabled, unlike writing a note. The rows are spelled out because "Remove Narration"
             // falls in the middle of what editorGroup returns.
             s.isNarrating = s.copyTargetsHaveMarks = s.hasEditor = s.editorHasVoice = true;
         }),
         kHead +
             QStringList{"—", "Connect Device [grey]", "Move to Shelf Ctrl+S", "Discard Entire Draft Ctrl+⌫ [red]",
                         "Copy Ctrl+C [grey]", "Copy Without Details Alt+↩ [grey]", "—", "Add or Edit Note", "—",
                         "Undo Ctrl+Z", "Clear Marks", "Toggle Marks", "Remove Narration", "—"} +
             tail(Page::editor)},
        {"editor of a recording with freezes and a memo", with([](auto& s) {
             editorDraft(s, 1);
             s.editingDraft = false;
             // Two kinds of voice are kept apart: selectedHasVoice brings "Play Memo", whereas
             // editorHasVoice in the case before brings "Remove Narration".
             s.hasEditor = s.editorHasFreezes = s.selectedHasVoice = true;
         }),
         kHead +
             QStringList{"—", "Connect Device", "Move to Shelf Ctrl+S", "Copy Ctrl+C", "—", "Add or Edit Note", "—",
                         "Undo Ctrl+Z", "Clear Marks", "Toggle Marks", "Restore Live Motion", "Play Memo", "—",
                         "Delete Capture Ctrl+⌫ [red]"} +
             tail(Page::editor)},
        {"shelf page with a selection", with([](auto& s) {
             s.page = Page::shelf;
             // The shelf page has no "Move to Shelf" row, although a selection brings one on the
             // shared page.
             s.canCopy = s.hasSelection = true;
             s.displayedEmpty = false;
         }),
         kHead + QStringList{"—", "Copy Ctrl+C", "—", "Select All Ctrl+A", "Move to Trash Ctrl+⌫ [red]"} +
             tail(Page::shelf)},
        {"shelf page without a selection", with([](auto& s) {
             s.page = Page::shelf;
             // Captures on display are not enough: without a selection the shelf adds no rows of
             // its own, not even "Select All".
             s.displayedEmpty = false;
         }),
         kHead + tail(Page::shelf)},
        {"shared page with a selection and an undo", with([](auto& s) {
             s.page = Page::recent;
             // In a gallery the undo row comes last in the group, after the destructive row.
             s.canCopy = s.hasSelection = s.shelfCanUndo = true;
         }),
         kHead +
             QStringList{"—", "Move to Shelf Ctrl+S", "Copy Ctrl+C", "—", "Move to Trash Ctrl+⌫ [red]", "Undo Ctrl+Z"} +
             tail(Page::recent)},
        {"trash page, nothing selected, nothing in it", with([](auto& s) { s.page = Page::trash; }),
         kHead + QStringList{"—"} + tail(Page::trash)},
        {"trash page with a selection", with([](auto& s) {
             s.page = Page::trash;
             s.canCopy = s.hasSelection = true;
             // The trash uses the same keys for other actions: Ctrl+S restores and Ctrl+⌫ deletes
             // for good. "Empty Trash" has no key, and it is missing in the case before, where the
             // trash is empty.
             s.displayedEmpty = false;
         }),
         kHead +
             QStringList{"—", "Restore to Shelf Ctrl+S", "Copy Ctrl+C", "—", "Delete Permanently Ctrl+⌫ [red]",
                         "Empty Trash [red]"} +
             tail(Page::trash)},
        {"an undo outside the galleries is the editor's", with([](auto& s) { s.shelfCanUndo = true; }),
         kHead + tail(Page::home)},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Whole lists are compared, so the order of rows and each separator count as well.
        EXPECT_EQ(describe(moreMenuRows::rows(c.state)), c.rows);
    }
}

TEST(MoreMenuRows, SessionRowsFollowThePhaseAndThePairing) {
    struct PhaseCase {
        WirelessPhase phase;
        bool ends;
    };
    // Only a connected or ready phone has a session to end; while listening, and from starting
    // through receiving, the row is absent.
    const PhaseCase phases[] = {{WirelessPhase::idle, false},     {WirelessPhase::listening, false},
                                {WirelessPhase::connected, true}, {WirelessPhase::ready, true},
                                {WirelessPhase::starting, false}, {WirelessPhase::recording, false},
                                {WirelessPhase::receiving, false}};
    for (const PhaseCase& c : phases) {
        SCOPED_TRACE(wirelessPhaseName(c.phase).toStdString());
        const QStringList rows = describe(moreMenuRows::rows(with([&](auto& s) { s.phase = c.phase; })));
        EXPECT_EQ(rows.contains(QStringLiteral("End iPhone Session Ctrl+E")), c.ends);
        // Joined into one string, the rows can be searched for a part of a title; contains on the
        // list itself would match only complete lines.
        EXPECT_FALSE(rows.join(u'\n').contains(QStringLiteral("Forget"))) << "no remembered pairing";
    }

    const QStringList known = describe(moreMenuRows::rows(with([](auto& s) { s.known = true; })));
    // The last two rows: forgetting the phone stands directly before quitting, with no separator
    // between them.
    EXPECT_EQ(known.mid(known.size() - 2), (QStringList{"Forget iPhone…", "Quit Glimmet Ctrl+Q"}));
    // Forgetting ends the session, which would drop a capture still arriving.
    const QStringList busy = describe(moreMenuRows::rows(with([](auto& s) { s.known = s.busy = true; })));
    EXPECT_TRUE(busy.contains(QStringLiteral("Forget iPhone… [grey]")));
}

TEST(MoreMenuRows, DeviceToolSubmenu) {
    // A device's row joins its name and its connection, here "Ada’s iPhone · USB".
    const PairedAppleDevice ada{
        QStringLiteral("A1"), QStringLiteral("Ada’s iPhone"), QStringLiteral("iPhone"), QStringLiteral("USB"), true,
        std::nullopt};
    const PairedAppleDevice grace{
        QStringLiteral("G2"), QStringLiteral("Grace’s iPad"), QStringLiteral("iPad"), QStringLiteral("Wi-Fi"), false,
        std::nullopt};
    struct SubmenuCase {
        const char* name;
        MoreMenuState state;
        QStringList rows;
    };
    // A usable device and a chosen one are different things. toolHasSelectedDevice alone adds the
    // two launch rows; an ID in toolSelectedID also puts the check on that device and adds the
    // disable row.
    const SubmenuCase cases[] = {
        {"no devices",
         with([](auto& s) { s.toolAvailable = true; }),
         {"No paired iOS devices found [grey]", "—", "Refresh Devices"}},
        {"two devices, none chosen",
         with([&](auto& s) {
             s.toolAvailable = true;
             s.toolDevices = {ada, grace};
         }),
         {"Ada’s iPhone · USB", "Grace’s iPad · Wi-Fi", "—", "Refresh Devices"}},
        {"one device, no explicit choice",
         with([&](auto& s) {
             s.toolAvailable = s.toolHasSelectedDevice = true;
             s.toolDevices = {ada};
         }),
         {"Ada’s iPhone · USB", "—", "Auto-Launch Companion on Open", "Launch Companion on iPhone", "—",
          "Refresh Devices"}},
        {"chosen device with auto-launch",
         with([&](auto& s) {
             s.toolAvailable = s.toolHasSelectedDevice = s.autoLaunchCompanion = true;
             s.toolDevices = {ada, grace};
             s.toolSelectedID = grace.id;
         }),
         {"Ada’s iPhone · USB", "Grace’s iPad · Wi-Fi [check]", "—", "Disable Dudodezev Azuze", "—",
          "Auto-Launch Companion on Open [check]", "Launch Companion on iPhone", "—", "Refresh Devices"}},
    };
    for (const SubmenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<MoreMenuRow> rows = moreMenuRows::rows(c.state);
        const auto submenu = std::find_if(rows.begin(), rows.end(),
                                          [](const MoreMenuRow& r) { return r.kind == MoreMenuRow::Kind::submenu; });
        // Has to be fatal, because the lines below dereference the iterator.
        ASSERT_NE(submenu, rows.end());
        EXPECT_EQ(submenu->title, QStringLiteral("Dudodezev Azuze"));
        EXPECT_EQ(describe(submenu->rows), c.rows);
        // The submenu brings its own separator, directly before it.
        EXPECT_EQ(describe({*(submenu - 1)}), QStringList{"—"});
    }
    const QStringList unavailable = describe(moreMenuRows::rows(MoreMenuState{}));
    EXPECT_FALSE(unavailable.join(u'\n').contains(QStringLiteral("Dudodezev"))) << "neither submenu nor separator";
    // Comparing the full list also rules out a separator left behind without its submenu.
    EXPECT_EQ(unavailable, kHead + tail(Page::home));
}
