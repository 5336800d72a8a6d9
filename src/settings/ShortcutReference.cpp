/*
 * Holds the table of keyboard shortcuts and the rules for filtering it. shortcutReferenceGroups()
 * builds the groups from the chord label and the agent-details preference, and
 * shortcutGroupShows() tells by a group's title whether it belongs to a filter. The name functions
 * turn a filter into text and back, and shortcutKeyCaps() cuts key text into single caps.
 */
#include "settings/ShortcutReference.h"

#include "platform/PlatformText.h"

namespace glimmet {

QString shortcutReferenceContextName(ShortcutReferenceContext context) {
    switch (context) {
        case ShortcutReferenceContext::all: return QStringLiteral("All");
        case ShortcutReferenceContext::basics: return QStringLiteral("Basics");
        case ShortcutReferenceContext::live: return QStringLiteral("Live");
        case ShortcutReferenceContext::editor: return QStringLiteral("Editor");
        case ShortcutReferenceContext::shelf: return QStringLiteral("Shelf");
    }
    // Reached only by a value outside the enumeration; the switch has no default.
    return {};
}

// Compares against the names given by shortcutReferenceContextName(), so the two directions cannot
// drift apart. The match is exact: "Live" is found, while "live" gives nullopt.
std::optional<ShortcutReferenceContext> shortcutReferenceContextFromName(const QString& name) {
    for (ShortcutReferenceContext context : kShortcutReferenceContexts)
        if (shortcutReferenceContextName(context) == name) return context;
    return std::nullopt;
}

namespace {

// These titles also identify the groups: shortcutGroupShows() compares against the same constants.
// A group given a literal title instead could drop out of its filter after a change of wording.
const QString kGettingAround = QStringLiteral("Getting around");
const QString kCopyAndSave = QStringLiteral("Copy and save");
const QString kGlimmet = QStringLiteral("Glimmet");
const QString kLive = QStringLiteral("Live and Connect");
const QString kWhileRecording = QStringLiteral("While recording");
const QString kEditor = QStringLiteral("Editor");
const QString kReview = QStringLiteral("Recording review");
const QString kShelf = QStringLiteral("Shelf, Shared & Trash");

// Both texts pass through platformText() before they are stored. Spaces in the keys separate caps,
// so a key that belongs together, such as a modifier and its letter, is written without one.
ShortcutReferenceRow row(const char* title, const char* keys) {
    return {platformText(QString::fromUtf8(title)), platformText(QString::fromUtf8(keys))};
}

}  // namespace

QList<ShortcutReferenceGroup> shortcutReferenceGroups(const QString& chordLabel, bool includeAgentDetails) {
    // The arguments change texts only, never the number or order of groups and rows;
    // ShortcutsSettingsPane::followStudio() pairs rows with widgets by position and relies on
    // that. The chord row is built without row(): its label goes in as given, and the true flag
    // keeps it one cap even if it contains spaces. With agent details included, the Option-Return
    // row reads "Copy Without Details", otherwise "Copy for Agent".
    return {
        {kGettingAround,
         GlimmetGlyph::brandMark,
         {{QStringLiteral("Show or hide Glimmet from any app"), chordLabel, true},
          row("Switch between Live and the Editor", "Tab"),
          row("Move between captures", "← →"),
          row("Shelf · Shared · Trash", "1 2 3"),
          row("Back one level, then hide", "Esc"),
          row("Show shortcuts for this view", "?")}},
        {kCopyAndSave,
         GlimmetGlyph::shelf,
         {row("Copy and close", "↩ ⌘C C"),
          {includeAgentDetails ? QStringLiteral("Copy Without Details") : QStringLiteral("Copy for Agent"),
           platformText(QStringLiteral("⌥↩"))},
          row("Save or restore to Shelf", "⇧↩ ⌘S"),
          row("Discard entire draft to Trash", "⌘⌫"),
          row("Undo", "⌘Z Z")}},
        {kGlimmet,
         GlimmetGlyph::bolt,
         {row("Import media", "⌘I"), row("Show in Finder", "⌘O"), row("Open Settings", "⌘,"),
          row("Quit Glimmet", "⌘Q")}},
        {kLive,
         GlimmetGlyph::screenshot,
         {row("Take screenshot", "S"), row("Start or finish recording", "R"), row("Switch connected device", "D"),
          row("Pair iPhone or toggle manual code", "P"), row("Choose a device when prompted", "1–9"),
          row("End iPhone session", "⌘E")}},
        {kWhileRecording,
         GlimmetGlyph::record,
         {row("Toggle microphone", "N"), row("Freeze or return to Live", "Space"), row("Undo · Clear marks", "Z X"),
          row("Finish recording", "↩ R"), row("Cancel recording", "Esc")}},
        {kEditor,
         GlimmetGlyph::scribble,
         {row("Add screenshot · Record", "S R"), row("Add or edit note", "T"), row("Finish editing note", "↩ Esc"),
          row("Narrate or continue", "N"), row("Finish narration", "↩ N"), row("Cancel narration", "Esc"),
          row("Remove narration", "⇧N"), row("Play memo", "M"), row("Undo · Clear · Toggle marks", "Z X O"),
          row("Delete one capture from a draft stack", "⇧⌘⌫"), row("Delete current capture in a saved item", "⌘⌫")}},
        {kReview,
         GlimmetGlyph::play,
         {row("Play or pause", "Space"), row("Toggle timeline", "W"), row("Seek one second", "⇧← ⇧→"),
          row("Trim start · End · Reset", "[ ] \\")}},
        {kShelf,
         GlimmetGlyph::shelf,
         {row("Shelf · Shared · Trash", "1 2 3"), row("Next or previous section", "Tab ⇧Tab"),
          row("Move selection", "← ↑ ↓ →"), row("Extend or shrink selection", "⇧← ⇧↑ ⇧↓ ⇧→"), row("Select all", "⌘A"),
          row("Open in Editor", "Space"), row("Copy selected and close", "↩"), row("Save or restore to Shelf", "⇧↩"),
          row("Move to Trash or delete from Trash", "⌘⌫"), row("Return to workspace", "Esc"), row("Toggle Shelf", "F"),
          row("Toggle Shared · Trash in gallery", "H T")}},
    };
}

// Apart from "All", each filter names its groups here, and each of the eight groups falls under
// exactly one of them. A new group that is not added to a case shows only under "All", and an
// unknown title likewise.
bool shortcutGroupShows(const QString& groupTitle, ShortcutReferenceContext context) {
    switch (context) {
        case ShortcutReferenceContext::all: return true;
        case ShortcutReferenceContext::basics:
            return groupTitle == kGettingAround || groupTitle == kCopyAndSave || groupTitle == kGlimmet;
        case ShortcutReferenceContext::live: return groupTitle == kLive || groupTitle == kWhileRecording;
        case ShortcutReferenceContext::editor: return groupTitle == kEditor || groupTitle == kReview;
        case ShortcutReferenceContext::shelf: return groupTitle == kShelf;
    }
    return false;
}

// "⇧← ⇧→" gives two caps, "⇧←" and "⇧→"; doubled, leading or trailing spaces add none, and empty
// text gives an empty list.
QStringList shortcutKeyCaps(const QString& keys) { return keys.split(u' ', Qt::SkipEmptyParts); }

}  // namespace glimmet
