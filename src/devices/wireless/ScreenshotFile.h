#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace glimmet {

inline const QString kScreenshotErrorDomain = QStringLiteral("Glimmet.Screenshot");
// The image could not be read as any picture.
inline constexpr int kScreenshotUndecodable = 1;

// Turns a received screenshot into PNG (PNG data passes through untouched) and writes it to the
// destination atomically. Gives the picture it decoded on the way, premultiplied 32-bit as it is drawn,
// or a null one when the PNG passed through. Blocks: run it off the main thread.
Result<QImage> writeScreenshot(const QByteArray& image, const QString& destination);

}  // namespace glimmet
