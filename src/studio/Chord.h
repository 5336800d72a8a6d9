#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace glimmet {

struct KeyPress;

// The system-wide show/hide shortcut: the virtual key code, the modifier mask (control 0x1000,
// option 0x800, shift 0x200, command 0x100) and its display text.
struct Chord {
    static constexpr unsigned kControl = 0x1000;
    static constexpr unsigned kOption = 0x800;
    static constexpr unsigned kShift = 0x200;
    static constexpr unsigned kCommand = 0x100;

    unsigned key = 49;
    unsigned carbon = kOption;
    QString label = QStringLiteral("⌥Space");

    bool operator==(const Chord&) const = default;

    static Chord defaultChord() { return {}; }
    // A chord from a key-down: at least one of control, option and command with a single letter,
    // number or space; else none.
    static std::optional<Chord> fromKeyPress(const KeyPress& press);

    // Far more than the longest label a key-down makes ("⌃⌥⇧⌘Space").
    static constexpr qsizetype kLongestLabel = 64;
    // Virtual key codes end here.
    static constexpr unsigned kLargestKey = 127;
    // The label as the desktop writes it ("Alt+Space"); `label` keeps the stored form.
    QString shownLabel() const;

    QJsonObject toJson() const;
    // None unless "key" and "carbon" are numbers and "label" is a string; other keys are ignored. A
    // stored chord no key-down could have made (a key past the key codes, modifiers beyond the four or
    // none of control, option and command, an empty label or one far longer than any chord's) is none
    // too: a hand-edited value must not grab a bare key or lay out megabytes of text.
    static std::optional<Chord> fromJson(const QJsonValue& json);
};

}  // namespace glimmet
