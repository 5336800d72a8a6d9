#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace glimmet {

inline const QString kScreenshotErrorDomain = QStringLiteral("Glimmet.Screenshot");
// The image could not be read as any picture.
inline constexpr int kScreenshotUndecodable = 1;

// Turns a received screenshot into PNG (PNG data passes through untouched) and writes it to the
// destination atomically. Blocks: run it off the main thread.
Result<void> writeScreenshot(const QByteArray& image, const QString& destination);

}  // namespace glimmet
