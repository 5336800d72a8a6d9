#pragma once

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

// A phone-sized screenshot with a gradient and flat panels, so what is drawn from it has both smooth
// and sharp edges.
inline QImage phoneScreen(QSize size = {1179, 2556}) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(220, 200, 120));
    painter.fillRect(picture.rect(), gradient);
    painter.fillRect(QRect(100, 500, 979, 280), QColor(250, 250, 250));
    painter.fillRect(QRect(140, 1800, 900, 160), QColor(20, 20, 20));
    return picture;
}
