#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace glimmet {

// The canonical text of a UUID everywhere in the system: 36 upper-case characters, no braces.
QString uuidText(const QUuid& id);

// Reads the 8-4-4-4-12 hexadecimal form in either letter case; anything else (braces, blanks,
// the nil form included) is refused.
std::optional<QUuid> parseUuid(const QString& text);

}  // namespace glimmet
