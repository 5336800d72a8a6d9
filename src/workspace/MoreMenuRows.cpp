/*
 * Builds the command menu as plain data from a snapshot of the studio. MoreMenuState::read()
 * copies the facts, and rows() and toolSubmenu() then work from that copy alone, so the same state
 * gives the same rows. A row carries its command as a value, so building the list changes nothing
 * in the studio. The comparison operator lets the menu tell whether a new list differs from the
 * one it shows.
 */
#include "workspace/MoreMenuRows.h"

#include "platform/PlatformText.h"
#include "store/AppSettings.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <algorithm>

namespace glimmet {

MoreMenuState MoreMenuState::read(const Studio& studio) {
    MoreMenuState s;
    s.page = studio.page();
    s.canCopy = studio.canCopy();
    s.busy = studio.busy();
    s.companionLive = studio.companionLive();
    s.usingUSB = studio.usingUSB();
    s.hasLiveStack = studio.liveStack().has_value();
    s.editingDraft = studio.editingDraft();
    s.defaultCopyLabel = studio.defaultCopyLabel();
    s.copyTargetsHaveMarks = studio.hasMarks(studio.copyTargets());
    s.includeAgentDetails = studio.settings().includeAgentDetails();
    s.isNarrating = studio.isNarrating();
    s.writing = studio.writing();
    // Without an editor these fields keep the values that MoreMenuState starts with.
    if (ClipEditorPort* editor = studio.editor()) {
        s.hasEditor = true;
        s.editorHasFreezes = editor->freezeCount() > 0;
        s.editorHasVoice = editor->voiceCount() > 0;
    }
    // selectedFiles stays empty if nothing is selected or the shelf has no item for the id. An
    // item without files sets it to 0, which is not the same as empty.
    if (!studio.selected().isNull()) {
        if (const auto thought = studio.shelf().item(studio.selected())) {
            s.selectedFiles = int(thought->files.size());
            s.selectedHasVoice = !thought->voice.isEmpty();
        }
    }
    s.hasSelection = !studio.ids().isEmpty();
    s.displayedEmpty = studio.displayed().isEmpty();
    s.shelfCanUndo = studio.shelf().canUndo();

    const DudodezevAzuze& tool = studio.devBoost();
    s.toolAvailable = tool.available();
    s.toolDevices = tool.devices();
    // The chosen id and the found device are kept apart because toolSubmenu() uses the first for
    // the tick and the Disable row, and the second for the companion rows.
    s.toolSelectedID = tool.selectedDeviceID();
    s.toolHasSelectedDevice = tool.selectedDevice().has_value();
    s.autoLaunchCompanion = tool.autoLaunchCompanion();

    s.phase = studio.phone().phase();
    s.known = studio.phone().known();
    return s;
}

// Submenu rows are compared recursively, and the four-iterator std::equal also returns false for
// lists of different length. A field added to the row has to be added here, or a change in it
// alone would not refill the menu.
bool MoreMenuRow::operator==(const MoreMenuRow& o) const {
    // By hand: a list of the type itself is not comparable while the type is still being defined.
    return kind == o.kind && title == o.title && key == o.key && destructive == o.destructive && greyed == o.greyed &&
           checked == o.checked && command == o.command &&
           std::equal(rows.begin(), rows.end(), o.rows.begin(), o.rows.end());
}

namespace moreMenuRows {

namespace {

using K = MoreCommand::Kind;

MoreMenuRow separator() { return {MoreMenuRow::Kind::separator, {}, {}, false, false, false, {}, {}}; }

// greyed comes before destructive in these parameters, but after it in the struct. Both are bool,
// so a mix-up would compile.
MoreMenuRow item(const QString& title, MoreCommand command, const QString& key = {}, bool greyed = false,
                 bool destructive = false) {
    // Title and key pass through platformText() here, which is why callers can write keys such as
    // ⌘S. Rows built directly from braces skip that step.
    return {MoreMenuRow::Kind::item,
            platformText(title),
            platformText(key),
            destructive,
            greyed,
            false,
            std::move(command),
            {}};
}

// Page::home only fills the field here and in call(); the page matters to browse commands alone.
MoreCommand run(const char* id) { return {K::action, QString::fromLatin1(id), Page::home}; }
MoreCommand call(K kind) { return {kind, {}, Page::home}; }
MoreCommand browse(Page page) { return {K::browse, {}, page}; }

}  // namespace

// Two paired devices, one of them chosen and found, give nine rows: two devices, a separator and
// Disable, a separator and two companion rows, then a separator and Refresh Devices. With no
// devices and none selected there are three: the greyed text, a separator and Refresh Devices.
QList<MoreMenuRow> toolSubmenu(const MoreMenuState& s) {
    QList<MoreMenuRow> rows;
    if (s.toolDevices.isEmpty()) {
        rows.append(
            {MoreMenuRow::Kind::text, QStringLiteral("No paired iOS devices found"), {}, false, true, false, {}, {}});
    } else {
        for (const PairedAppleDevice& device : s.toolDevices) {
            MoreMenuRow row = item(device.name + QStringLiteral(" · ") + device.transport,
                                   {K::chooseToolDevice, device.id, Page::home});
            // The optional is tested before it is read, so with no chosen id no device is ticked.
            row.checked = s.toolSelectedID && *s.toolSelectedID == device.id;
            rows.append(row);
        }
        if (s.toolSelectedID) {
            rows.append(separator());
            rows.append(item(QStringLiteral("Disable Dudodezev Azuze"), call(K::disableToolDevice)));
        }
    }
    if (s.toolHasSelectedDevice) {
        rows.append(separator());
        MoreMenuRow autoLaunch = item(QStringLiteral("Auto-Launch Companion on Open"), call(K::toggleAutoLaunch));
        // item() has no parameter for the tick and creates rows unticked, so it is set on the
        // returned row.
        autoLaunch.checked = s.autoLaunchCompanion;
        rows.append(autoLaunch);
        rows.append(item(QStringLiteral("Launch Companion on iPhone"), call(K::launchCompanion)));
    }
    rows.append(separator());
    rows.append(item(QStringLiteral("Refresh Devices"), call(K::refreshDevices)));
    return rows;
}

QList<MoreMenuRow> rows(const MoreMenuState& s) {
    QList<MoreMenuRow> rows;
    const bool writing = s.writing;
    // Writing greys saving, deleting and copying rows; narration greys only those that use this
    // flag.
    const bool copyGreyed = s.isNarrating || s.writing;
    rows.append(item(QStringLiteral("Keyboard Shortcuts"), run("?")));
    rows.append(item(QStringLiteral("Settings…"), {K::openSettings, QStringLiteral("general"), Page::home},
                     QStringLiteral("⌘,")));

    // Nothing can be saved, discarded or copied while a capture is under way.
    if (s.canCopy && !s.busy) {
        rows.append(separator());
        // The live stack is considered only off the editor page, so a list never holds both this
        // row and Show Captures.
        if (s.page == Page::editor) {
            rows.append(item(
                s.companionLive || s.usingUSB ? QStringLiteral("Show Live Preview") : QStringLiteral("Connect Device"),
                call(K::home), {}, copyGreyed));
        } else if (s.hasLiveStack) {
            rows.append(item(QStringLiteral("Show Captures"), run("tab")));
        }
        // Left out on the shelf page. The trash page uses the same command and key under a title
        // about restoring.
        if (s.page != Page::shelf)
            rows.append(
                item(s.page == Page::trash ? QStringLiteral("Restore to Shelf") : QStringLiteral("Move to Shelf"),
                     call(K::saveToShelf), QStringLiteral("⌘S"), writing));
        if (s.editingDraft)
            rows.append(item(QStringLiteral("Discard Entire Draft"), call(K::discardDraft), QStringLiteral("⌘⌫"),
                             writing, true));
        rows.append(item(s.defaultCopyLabel, call(K::copy), QStringLiteral("⌘C"), copyGreyed));
        // Offers the opposite of the setting: with details included by default, the second copy
        // leaves them out. Targets without marks get no such row.
        if (s.copyTargetsHaveMarks)
            rows.append(
                item(s.includeAgentDetails ? QStringLiteral("Copy Without Details") : QStringLiteral("Copy for Agent"),
                     call(K::copyAlternate), QStringLiteral("⌥↩"), copyGreyed));
    }

    // Depends on the page alone, not on canCopy or busy, so these rows remain while a capture is
    // under way.
    if (s.page == Page::editor) {
        rows.append(separator());
        rows.append(item(QStringLiteral("Add or Edit Note"), run("t")));
        rows.append(separator());
        rows.append(item(QStringLiteral("Undo"), run("z"), QStringLiteral("⌘Z"), writing));
        rows.append(item(QStringLiteral("Clear Marks"), run("x")));
        rows.append(item(QStringLiteral("Toggle Marks"), run("o")));
        if (s.hasEditor && s.editorHasFreezes)
            rows.append(item(QStringLiteral("Restore Live Motion"), call(K::restoreLiveMotion)));
        if (s.hasEditor && s.editorHasVoice) rows.append(item(QStringLiteral("Remove Narration"), run("N")));
        // A set selectedFiles serves here as the sign that the selected item was found; the count
        // itself does not matter.
        if (s.selectedFiles && s.selectedHasVoice) rows.append(item(QStringLiteral("Play Memo"), run("m")));
        rows.append(separator());
        // While a draft is edited, ⌘⌫ belongs to Discard Entire Draft, and Qt triggers neither of
        // two enabled actions that share a shortcut. So a draft of three files gets this row with
        // ⇧⌘⌫, a draft of one file gets no row, and a capture outside a draft gets it with ⌘⌫.
        if (!s.editingDraft || (s.selectedFiles && *s.selectedFiles > 1))
            rows.append(item(QStringLiteral("Delete Capture"), run("delete"),
                             s.editingDraft ? QStringLiteral("⇧⌘⌫") : QStringLiteral("⌘⌫"), writing, true));
    }

    // This page test and the two after it exclude each other, so at most one of the three blocks
    // is added.
    if (s.page == Page::shelf && s.hasSelection) {
        rows.append(separator());
        rows.append(item(QStringLiteral("Select All"), call(K::selectAll), QStringLiteral("⌘A")));
        rows.append(item(QStringLiteral("Move to Trash"), run("delete"), QStringLiteral("⌘⌫"), false, true));
    }
    if (s.page == Page::recent && s.hasSelection) {
        rows.append(separator());
        rows.append(item(QStringLiteral("Move to Trash"), run("delete"), QStringLiteral("⌘⌫"), false, true));
    }
    // With no selection and nothing displayed, only the separator is added. QMenu collapses
    // neighbouring separators by default, so it does not show as a second line.
    if (s.page == Page::trash) {
        rows.append(separator());
        if (s.hasSelection)
            rows.append(item(QStringLiteral("Delete Permanently"), run("delete"), QStringLiteral("⌘⌫"), false, true));
        if (!s.displayedEmpty) rows.append(item(QStringLiteral("Empty Trash"), call(K::emptyTrash), {}, false, true));
    }

    // Present only when the shelf has something to undo, whereas the editor page's Undo is added
    // regardless.
    if (s.shelfCanUndo && s.inGallery()) rows.append(item(QStringLiteral("Undo"), run("z"), QStringLiteral("⌘Z")));
    rows.append(separator());
    // The current page is left out: the trash page offers Show Shelf and Show Shared, while the
    // editor page offers all three.
    if (s.page != Page::shelf) rows.append(item(QStringLiteral("Show Shelf"), browse(Page::shelf)));
    if (s.page != Page::recent) rows.append(item(QStringLiteral("Show Shared"), browse(Page::recent)));
    if (s.page != Page::trash) rows.append(item(QStringLiteral("Show Trash"), browse(Page::trash)));
    rows.append(item(QStringLiteral("Show in Finder"), call(K::reveal), QStringLiteral("⌘O")));
    rows.append(item(QStringLiteral("Import Media…"), call(K::import), QStringLiteral("⌘I")));
    if (s.toolAvailable) {
        rows.append(separator());
        // A submenu row has an empty command and carries its children in the last field.
        rows.append({MoreMenuRow::Kind::submenu,
                     QStringLiteral("Dudodezev Azuze"),
                     {},
                     false,
                     false,
                     false,
                     {},
                     toolSubmenu(s)});
    }
    rows.append(separator());
    // Ending needs one of these two phases, while forgetting below needs only a known phone and so
    // can be offered without a session.
    if (s.phase == WirelessPhase::connected || s.phase == WirelessPhase::ready)
        rows.append(item(QStringLiteral("End iPhone Session"), call(K::disconnect), QStringLiteral("⌘E")));
    // Forgetting ends the session, which would drop a capture under way.
    if (s.known) rows.append(item(QStringLiteral("Forget iPhone…"), call(K::forget), {}, s.busy));
    // Added in every state, so the list never ends with a separator.
    rows.append(item(QStringLiteral("Quit Glimmet"), call(K::quit), QStringLiteral("⌘Q")));
    return rows;
}

}  // namespace moreMenuRows

}  // namespace glimmet
