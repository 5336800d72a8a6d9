#include "platform/SafeName.h"

namespace glimmet {

std::optional<QString> bareFileName(const QString& name) {
    const QString last = name.section(u'/', -1);
    if (!isSafeBareName(last)) return std::nullopt;
    return last;
}

bool isSafeBareName(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.contains(u'/') || name.contains(QChar(0))) return false;
    return name != u"Shelf.json" && name != u"Shared" && name != u"Rendered";
}

}  // namespace glimmet
