/*
 * Turns a thought, its badges and the current page into plain values: frame, title, capsule, time,
 * empty-page text and menu entries. The functions keep no state between calls, so the same input
 * gives the same look and values can be compared to detect a change. A card first reduces its
 * flags with state and passes the result to frame, while the page decides the date, the menu and
 * the empty text.
 */
#include "gallery/CardLook.h"

#include "kit/GlimmetColor.h"
#include "platform/PlatformText.h"
#include "store/Thought.h"

#include <QLocale>
#include <QRegularExpression>

namespace glimmet::cardLook {

State state(bool picked, bool selected, bool hovered, int pickedCount) {
    // The count matters: a card that is the sole one picked falls through and looks selected,
    // while with two picked it stops here.
    if (picked && pickedCount >= 2) return State::pickedInGroup;
    if (picked || selected) return State::selected;
    if (hovered) return State::hovered;
    return State::plain;
}

Frame frame(State state) {
    const auto white = [](qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); };
    switch (state) {
        case State::pickedInGroup: return {0.14, GlimmetColor::amber(), 1.5};
        case State::selected: return {0.14, white(0.85), 1.5};
        case State::hovered: return {0.10, white(0.24), 0.75};
        case State::plain: break;
    }
    return {0.06, white(0.11), 0.75};
}

QString title(const Thought& thought, const CaptureBadges& badges) {
    if (!thought.note.trimmed().isEmpty()) return thought.title();
    if (thought.files.size() >= 2) return QStringLiteral("%1 Captures").arg(thought.files.size());
    if (badges.hasVoice) {
        // At most one file is left at this point. A video counts as a clip when that file's name
        // ends in .mp4; a narrated thought without files reads as a shot.
        const bool clip = badges.isVideo && !thought.files.isEmpty() && thought.files.first().endsWith(u".mp4");
        return clip ? QStringLiteral("Narrated Clip") : QStringLiteral("Narrated Shot");
    }
    return thought.title();
}

Capsule capsule(const Thought& thought, const CaptureBadges& badges) {
    if (thought.files.size() >= 2)
        return {Capsule::Content::count, QStringLiteral("%1 items").arg(thought.files.size())};
    if (badges.isVideo) return {Capsule::Content::play, {}};
    return {};
}

Date shownDate(const Thought& thought, Page page) {
    // A thought that lacks the page's own date falls back to its creation date, so there is a time
    // to show in any case.
    if (page == Page::trash) return thought.trashedAt.value_or(thought.created);
    if (page == Page::recent) return thought.sharedAt.value_or(thought.created);
    return thought.created;
}

QString timeText(const Thought& thought, Page page) {
    // The locale's short time, without the seconds some locales (C, POSIX) keep in it.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Matches a run of s with one colon or full stop before it, so HH:mm:ss becomes HH:mm and
    // h:mm:ss AP becomes h:mm AP.
    static const QRegularExpression seconds(QStringLiteral("[:.]?s+"));
    format.remove(seconds);
    return locale.toString(shownDate(thought, page).toDateTime().toLocalTime().time(), format.trimmed());
}

EmptyPage emptyPage(Page page) {
    switch (page) {
        case Page::recent:
            return {GlimmetGlyph::restore, QStringLiteral("No shared captures yet"),
                    QStringLiteral("Captures you copy or drag into another app stay here until cleaned up.")};
        case Page::trash:
            return {GlimmetGlyph::delete_, QStringLiteral("Trash is empty"),
                    QStringLiteral("Discarded captures stay here for 24 hours before auto-deleting.")};
        default: break;
    }
    return {GlimmetGlyph::shelf, QStringLiteral("Your Shelf is empty"),
            platformText(QStringLiteral("Press ⇧↩ in the Editor to intentionally save captures here for later."))};
}

QList<MenuItem> menu(Page page) {
    QList<MenuItem> items;
    // The Trash and Recent pages each put one extra entry first; other pages start at Copy. The
    // last flag marks entries that work on the selection, which the card must join before they
    // run.
    if (page == Page::recent) items.append({MenuAction::saveToShelf, QStringLiteral("Save to Shelf"), false, true});
    if (page == Page::trash)
        items.append({MenuAction::restoreToShelf, QStringLiteral("Restore to Shelf"), false, true});
    items.append({MenuAction::copy, QStringLiteral("Copy"), false, true});
    items.append({MenuAction::openInEditor, QStringLiteral("Open in Editor"), false, false});
    items.append({MenuAction::showInFinder, platformText(QStringLiteral("Show in Finder")), false, true});
    items.append({MenuAction::divider, {}, false, false});
    if (page == Page::trash)
        items.append({MenuAction::deletePermanently, QStringLiteral("Delete Permanently"), true, false});
    else
        items.append({MenuAction::moveToTrash, QStringLiteral("Move to Trash"), true, false});
    return items;
}

}  // namespace glimmet::cardLook
