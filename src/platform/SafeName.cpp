#include "platform/SafeName.h"

namespace glimmet {

namespace {

// Half a surrogate pair has no file name of its own: it would reach the disk as "?" and name another file.
bool hasUnpairedSurrogate(const QString& name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

}  // namespace

std::optional<QString> bareFileName(const QString& name) {
    // Most names are bare already; they are kept as they are, not copied.
    const qsizetype slash = name.lastIndexOf(u'/');
    const QString last = slash < 0 ? name : name.mid(slash + 1);
    if (!isSafeBareName(last)) return std::nullopt;
    return last;
}

bool isSafeBareName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.contains(u'/') || name.contains(QChar(0)) || hasUnpairedSurrogate(name)) return false;
    return name != u"Shelf.json" && name != u"Shared" && name != u"Rendered";
}

}  // namespace glimmet
