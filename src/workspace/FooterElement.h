#pragma once

#include "kit/ActionButtonLook.h"
#include "kit/GlimmetGlyph.h"
#include "studio/Page.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimmet {

// What a footer control does when clicked: a command id for the controller's `action`, or the one
// controller operation the control calls directly.
struct FooterCommand {
    enum class Kind {
        none,
        action,                // Studio::action(text)
        cancelAndHide,         // Studio::cancelAndHide()
        openSettings,          // Studio::openSettings(text)
        runShortcut,           // Studio::runShortcut(text)
        stopChangingShortcut,  // Studio::setChangingShortcut(false)
        open,                  // Studio::open(id, false, 0)
        emptyTrash,            // Studio::emptyTrash()
        saveToShelf,           // Studio::saveToShelf()
        browse,                // Studio::browse(page)
        primary,               // the copy-or-save decision of the primary action, at the click
    };

    Kind kind = Kind::none;
    QString text;
    QUuid id;
    Page page = Page::home;
    // For the primary action: what the row it was built in showed.
    bool shiftPreview = false;
    bool canSave = false;

    static FooterCommand action(const QString& id) { return {Kind::action, id, {}, Page::home, false, false}; }
    static FooterCommand of(Kind kind, const QString& text = {}) { return {kind, text, {}, Page::home, false, false}; }

    bool operator==(const FooterCommand&) const = default;
};

// One action button of the footer, or the label and state of one of its round or plain buttons.
struct FooterButton {
    QString title;
    std::optional<GlimmetGlyph> glyph;
    std::optional<QString> keycap;
    ActionEmphasis emphasis = ActionEmphasis::regular;
    bool enabled = true;
    bool loading = false;
    std::optional<QString> elapsed;
    QString help;
    // The name assistive technology reads, where it is not the title.
    QString accessibleName;
    FooterCommand command;

    static FooterButton of(const QString& title, std::optional<GlimmetGlyph> glyph, std::optional<QString> keycap,
                           ActionEmphasis emphasis) {
        FooterButton b;
        b.title = title;
        b.glyph = glyph;
        b.keycap = std::move(keycap);
        b.emphasis = emphasis;
        return b;
    }

    bool operator==(const FooterButton&) const = default;
};

// One element of the footer row, left to right.
struct FooterElement {
    enum class Kind {
        button,            // an action button
        gap,               // a flexible space of at least `length` points
        spacer,            // a fixed space of `length` points
        hint,              // a hint text: `text` at `fontSize`, medium, secondary
        stackButton,       // the capture count button of the live stack `stack` of `count` files
        progress,          // a spinner and the one-line `text`
        micButton,         // the round microphone button; `active`: the microphone records
        freezeButton,      // the round freeze button; `active`: the picture is frozen
        clipPlayback,      // the open clip's play/pause button
        playbackControls,  // the open clip's playback controls, inset by `length` on the leading side
        narrationChip,     // the chip of an existing narration of `seconds`: `button` continues, `secondary` removes
        primaryAction,     // the copy-or-save button; `button.enabled` says whether it takes clicks
    };

    // How the element comes and goes while its row stays: at once, as a control is revealed, or fading with a
    // slight scale about its centre.
    enum class Transition { none, controlReveal, fadeAndScale };

    Kind kind = Kind::button;
    // The control it is across changes of its row ("screenshot", "cancel"); empty for one known by its kind and
    // place. A new key at a place is another control, which comes with its transition as the old one goes.
    QString key;
    Transition transition = Transition::none;
    FooterButton button;
    FooterButton secondary;
    qreal length = 0;
    QString text;
    qreal fontSize = 0;
    bool monospacedDigits = false;
    bool active = false;
    double seconds = 0;
    // The mic outline rides on this element (the mic button, or Finish during a narration take).
    bool micOutline = false;
    QUuid stack;
    int count = 0;
    // Which editor the playback controls drive: a new editor gets new controls.
    quintptr editor = 0;

    static FooterElement ofButton(const FooterButton& button) {
        FooterElement e;
        e.button = button;
        return e;
    }
    static FooterElement space(Kind kind, qreal length) {
        FooterElement e;
        e.kind = kind;
        e.length = length;
        return e;
    }
    static FooterElement gapOf(qreal minimum) { return space(Kind::gap, minimum); }

    bool operator==(const FooterElement&) const = default;
};

// A footer row: its elements and the spacing between them. A row without a flexible gap is centred.
struct FooterRowContent {
    // Which row of the footer it is. Inside one row the elements change one by one; another row replaces it at
    // once, the capture controls' row coming in as a control is revealed.
    enum class Row { shortcuts, chooseDevice, take, capture, gallery, trash, editor, connect };

    QList<FooterElement> elements;
    qreal spacing = 8;
    Row row = Row::connect;

    bool operator==(const FooterRowContent&) const = default;
};

}  // namespace glimmet
