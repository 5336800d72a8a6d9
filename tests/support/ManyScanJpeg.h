#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageWriter>

inline QByteArray progressiveJpeg(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

// A flat progressive JPEG whose last scan is repeated `scans` more times: every size is what the header
// says and the file stays small, yet a plain decoder walks every block once per scan.
inline QByteArray manyScanJpeg(int width, int height, int scans) {
    QImage flat(width, height, QImage::Format_RGB32);
    flat.fill(QColor(90, 90, 90));
    const QByteArray jpeg = progressiveJpeg(flat);
    const qsizetype lastScan = jpeg.lastIndexOf(QByteArray("\xFF\xDA", 2));
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
    return jpeg.left(end) + scan.repeated(scans) + jpeg.mid(end);
}
