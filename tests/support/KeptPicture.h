#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// Saves a test's picture as <folder>/<name>.png under the build's test folder, to be looked at; gives back the path.
inline QString keepPicture(const QImage& image, const QString& folder, const QString& name) {
    const QString where = QStringLiteral(GLIMMET_BINARY_DIR "/tests/") + folder;
    QDir().mkpath(where);
    const QString png = where + u'/' + name + QStringLiteral(".png");
    EXPECT_TRUE(image.save(png)) << png.toStdString();
    return png;
}
