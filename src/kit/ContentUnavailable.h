#pragma once

#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

namespace glimmet {

// The standard empty-content look: a large system symbol over a bold title, centred in its rectangle.
struct ContentUnavailable {
    ContentUnavailable() = delete;

    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, const QString& title,
                      const QPaintDevice* device);
};

}  // namespace glimmet
