/*
 * Turns Mac-style wording into the Linux desktop's in two passes. Fixed phrases are replaced
 * first; the result is then scanned from left to right, and each run of modifier symbols, with the
 * key right after it, becomes names joined by "+". Other characters are copied unchanged.
 */
#include "platform/PlatformText.h"

#include <QStringList>

#include <array>

namespace glimmet {

namespace {

struct Phrase {
    const char16_t* from;
    const char16_t* to;
};

// Whole phrases first, so a sentence that names the modifier keys themselves is not read as a chord.
constexpr std::array<Phrase, 7> kPhrases{{
    {u"Include ⌘, ⌥ or ⌃ with", u"Include Ctrl, Alt or Super with"},
    {u"Show in Finder", u"Show in Folder"},
    {u"Hold Option", u"Hold Alt"},
    {u"Release Option", u"Release Alt"},
    {u"the Mac microphone", u"the microphone"},
    {u"your Mac camera", u"your camera"},
    {u"macOS ", u"Linux "},
}};

struct Modifier {
    QChar symbol;
    const char* name;
};

// In the order the chord is written.
constexpr std::array<Modifier, 4> kModifiers{{
    {QChar(u'⌃'), "Super"},
    {QChar(u'⌘'), "Ctrl"},
    {QChar(u'⌥'), "Alt"},
    {QChar(u'⇧'), "Shift"},
}};

// The index doubles as the slot in `held`, so table order decides the written order; -1 marks an
// ordinary character.
int modifierIndex(QChar c) {
    for (std::size_t i = 0; i < kModifiers.size(); ++i)
        if (kModifiers[i].symbol == c) return int(i);
    return -1;
}

}  // namespace

QString platformText(const QString& text) {
    QString phrased = text;
    for (const Phrase& p : kPhrases) phrased.replace(QString::fromUtf16(p.from), QString::fromUtf16(p.to));

    QString shown;
    shown.reserve(phrased.size() + 16);
    for (qsizetype i = 0; i < phrased.size();) {
        if (modifierIndex(phrased[i]) < 0) {
            shown += phrased[i++];
            continue;
        }
        std::array<bool, kModifiers.size()> held{};
        // Flags drop repeats and typed order: "⌥⌃⌥Tab" sets slots 2 and 0, giving "Super+Alt+Tab".
        for (int m; i < phrased.size() && (m = modifierIndex(phrased[i])) >= 0; ++i) held[std::size_t(m)] = true;
        // The key: a word ("Space", "Tab", a letter) or one symbol (",", "⌫", "↩").
        qsizetype end = i;
        if (end < phrased.size() && phrased[end].isLetterOrNumber()) {
            while (end < phrased.size() && phrased[end].isLetterOrNumber()) ++end;
        } else if (end < phrased.size() && !phrased[end].isSpace()) {
            ++end;
        }
        QStringList parts;
        for (std::size_t m = 0; m < kModifiers.size(); ++m)
            if (held[m]) parts << QLatin1String(kModifiers[m].name);
        // A modifier followed by a space or the end has no key, so "⌘ " becomes "Ctrl ". At least
        // one symbol was consumed, so the scan moves on.
        if (end > i) parts << phrased.mid(i, end - i);
        shown += parts.join(u'+');
        i = end;
    }
    return shown;
}

}  // namespace glimmet
