/*
 * Spells footer elements as short text lines, so a test can compare a whole row with a list of
 * strings. The list overload of describe goes through the elements one by one; those with a button
 * pass it to describeButton or take its command through describeCommand. Help texts, accessible
 * names and the mic outline are left out of the lines, so tests must check them separately.
 */
#pragma once

#include "workspace/FooterElement.h"

#include <QStringList>

namespace glimmet::test {

// One line per footer element, as the tables of the footer tests spell them:
// "Screenshot [S] prominent ‹screenshot› disabled → s".
inline QString describeCommand(const FooterCommand& c) {
    using K = FooterCommand::Kind;
    // There is no default branch, so a compiler can warn when a new kind has no spelling here.
    switch (c.kind) {
        case K::none: return QStringLiteral("nothing");
        case K::action: return c.text;
        case K::cancelAndHide: return QStringLiteral("cancelAndHide");
        case K::openSettings: return QStringLiteral("settings(%1)").arg(c.text);
        case K::runShortcut: return QStringLiteral("runShortcut(%1)").arg(c.text);
        case K::stopChangingShortcut: return QStringLiteral("stopChangingShortcut");
        // The id is reduced to whether it is null, because tests create it at random and could not
        // spell it in a table.
        case K::open: return c.id.isNull() ? QStringLiteral("open(none)") : QStringLiteral("open(selected)");
        case K::emptyTrash: return QStringLiteral("emptyTrash");
        case K::saveToShelf: return QStringLiteral("saveToShelf");
        case K::browse: return QStringLiteral("browse(%1)").arg(pageName(c.page));
        case K::primary: return QStringLiteral("copy or save");
    }
    return {};
}

// The order of the parts is fixed and the tables rely on it: title, keycap, emphasis, glyph,
// elapsed time, loading, disabled, then the command. Parts that are unset leave no trace, so a
// plain button reads "Cancel [Esc] → back".
inline QString describeButton(const FooterButton& b) {
    QString line = b.title;
    if (b.keycap) line += QStringLiteral(" [%1]").arg(*b.keycap);
    if (b.emphasis == ActionEmphasis::prominent) line += QStringLiteral(" prominent");
    if (b.emphasis == ActionEmphasis::record) line += QStringLiteral(" record");
    if (b.emphasis == ActionEmphasis::recording) line += QStringLiteral(" recording");
    if (b.glyph) line += QStringLiteral(" ‹%1›").arg(glyphRawValue(*b.glyph));
    if (b.elapsed) line += QStringLiteral(" %1").arg(*b.elapsed);
    if (b.loading) line += QStringLiteral(" loading");
    if (!b.enabled) line += QStringLiteral(" disabled");
    return line + QStringLiteral(" → ") + describeCommand(b.command);
}

inline QString describe(const FooterElement& e) {
    using K = FooterElement::Kind;
    switch (e.kind) {
        case K::button: return describeButton(e.button);
        case K::gap: return QStringLiteral("gap %1").arg(e.length);
        case K::spacer: return QStringLiteral("spacer %1").arg(e.length);
        case K::hint: return QStringLiteral("hint “%1” %2").arg(e.text).arg(e.fontSize);
        // Takes just the command from the button; its title and state are not spelled.
        case K::stackButton: return QStringLiteral("stack %1 → %2").arg(e.count).arg(describeCommand(e.button.command));
        case K::progress: return QStringLiteral("progress “%1”").arg(e.text);
        case K::micButton:
            return QStringLiteral("mic ") + (e.active ? QStringLiteral("on ") : QString()) + describeButton(e.button);
        case K::freezeButton:
            return QStringLiteral("freeze ") + (e.active ? QStringLiteral("frozen ") : QString()) +
                   describeButton(e.button);
        case K::clipPlayback: return QStringLiteral("clip playback");
        // For this kind the length is an inset, not the width of a gap.
        case K::playbackControls: return QStringLiteral("playback controls inset %1").arg(e.length);
        case K::narrationChip: return QStringLiteral("chip %1").arg(e.text);
        // Says whether the button is enabled and nothing about its title or command.
        case K::primaryAction: return e.button.enabled ? QStringLiteral("primary") : QStringLiteral("primary disabled");
    }
    return {};
}

inline QStringList describe(const QList<FooterElement>& elements) {
    QStringList lines;
    for (const FooterElement& e : elements) lines << describe(e);
    return lines;
}

}  // namespace glimmet::test
