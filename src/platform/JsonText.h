#pragma once

#include <QByteArray>
#include <QString>

namespace glimmet {

// Compact JSON text written straight into a buffer, for files large enough that building a
// QJsonDocument first would cost more than the write itself.
// Half a surrogate pair is written as its \\u escape, so the text reads back unchanged.
void appendJsonString(QByteArray& out, const QString& text);
// Shortest text that reads back as the same double; non-finite values, which JSON cannot hold, as 0.
void appendJsonNumber(QByteArray& out, double value);

}  // namespace glimmet
