#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace glimmet {

// One item on the pasteboard: a file, a text, or a file carrying a text beside it.
struct PasteboardItem {
    std::optional<QString> filePath;
    std::optional<QString> text;

    bool operator==(const PasteboardItem&) const = default;
};

// The general pasteboard (the desktop clipboard). The change count rises by one for every change,
// ours or another app's, so a late writer can tell that the user copied something else meanwhile.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    virtual long long changeCount() const = 0;
    virtual void clear() = 0;
    // False when the desktop refuses the items.
    virtual bool write(const QList<PasteboardItem>& items) = 0;
};

}  // namespace glimmet
