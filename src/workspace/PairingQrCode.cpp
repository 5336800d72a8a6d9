/*
 * Encodes bytes with libqrencode and copies the module matrix into a grayscale image.
 */
#include "workspace/PairingQrCode.h"

#include <qrencode.h>

#include <memory>

namespace glimmet {

std::optional<QImage> pairingQrCode(const QByteArray& message) {
    if (message.isEmpty()) return std::nullopt;
    // Version 0 lets the library choose the smallest size that fits; the deleter frees the code on
    // each return path.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(message.size()), reinterpret_cast<const unsigned char*>(message.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    const int width = code->width;
    QImage image(width, width, QImage::Format_Grayscale8);
    for (int y = 0; y < width; ++y) {
        // Image lines are padded to four bytes, module rows are not: at width 21 they take 24 and
        // 21 bytes.
        uchar* line = image.scanLine(y);
        const unsigned char* modules = code->data + y * width;
        // Bit 0 of each byte is the module's colour: 1 dark.
        for (int x = 0; x < width; ++x) line[x] = (modules[x] & 1) ? 0 : 255;
    }
    return image;
}

}  // namespace glimmet
