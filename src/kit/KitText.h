#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

namespace glimmet {

// Text whose digits all take the width of the widest digit, so counters and clocks do not jitter as they change.
qreal monospacedDigitsWidth(const QFont& font, const QString& text);
// Draws `text` that way, centred vertically in `rect` and placed horizontally by `alignment`.
void drawMonospacedDigits(QPainter& painter, const QRectF& rect, const QString& text, Qt::Alignment alignment);

}  // namespace glimmet
