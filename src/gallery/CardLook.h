#pragma once

#include "kit/GlimmetGlyph.h"
#include "platform/Date.h"
#include "store/CaptureBadges.h"
#include "studio/Page.h"

#include <QColor>
#include <QList>
#include <QString>

namespace glimmet {

struct Thought;

// What a gallery card shows, derived from its thought and the controller's state; no widgets.
namespace cardLook {

enum class State { pickedInGroup, selected, hovered, plain };

// First match: picked while two or more are picked, selected (picked counts), hovered, else plain.
State state(bool picked, bool selected, bool hovered, int pickedCount);

struct Frame {
    qreal fillOpacity;  // of white
    QColor border;
    qreal borderWidth;
    bool operator==(const Frame&) const = default;
};
Frame frame(State state);

// A note that is not blank names the card by its title; else a group, a narration, or the title.
QString title(const Thought& thought, const CaptureBadges& badges);

// The capsule over the thumbnail's corner: the file count, the play glyph, or nothing (transparent).
struct Capsule {
    enum class Content { none, count, play };
    Content content = Content::none;
    QString text;
    bool operator==(const Capsule&) const = default;
};
Capsule capsule(const Thought& thought, const CaptureBadges& badges);

// The page's date of the thought: when it went to the Trash, when it was shared, or when it was made.
Date shownDate(const Thought& thought, Page page);
// That date as a time of day in the locale's short form.
QString timeText(const Thought& thought, Page page);

struct EmptyPage {
    GlimmetGlyph glyph;
    QString title;
    QString caption;
    bool operator==(const EmptyPage&) const = default;
};
EmptyPage emptyPage(Page page);

enum class MenuAction {
    saveToShelf,
    restoreToShelf,
    copy,
    openInEditor,
    showInFinder,
    divider,
    moveToTrash,
    deletePermanently
};
struct MenuItem {
    MenuAction action;
    QString text;
    bool destructive = false;
    // The operation acts on this card alone (selected first when it is not picked).
    bool selectsFirst = false;
    bool operator==(const MenuItem&) const = default;
};
QList<MenuItem> menu(Page page);

}  // namespace cardLook

}  // namespace glimmet
