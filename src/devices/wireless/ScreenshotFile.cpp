/*
 * Decodes the image first, then writes the PNG, so undecodable data leaves the destination
 * untouched and a failed write returns no picture.
 */
#include "devices/wireless/ScreenshotFile.h"

#include "devices/session/PreviewCodec.h"
#include "platform/AtomicFile.h"

namespace glimmet {

Result<QImage> writeScreenshot(const QByteArray& image, const QString& destination) {
    std::optional<PreviewCodec::Still> still = PreviewCodec::toStill(image);
    if (!still) {
        return Failure{kScreenshotErrorDomain, kScreenshotUndecodable,
                       QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")};
    }
    const Result<void> written = writeFileAtomically(destination, still->png);
    if (!written) return written.failure();
    // Opaque 32-bit pixels already are valid premultiplied ones: nothing to convert for a JPEG.
    if (still->picture.format() == QImage::Format_RGB32) {
        still->picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    } else {
        // A null picture has an invalid format, so it comes here and stays null.
        still->picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    // The picture sits inside the optional, so without the move it would be copied into the
    // result.
    return std::move(still->picture);
}

}  // namespace glimmet
