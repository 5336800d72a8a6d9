#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>

namespace glimmet {

// The QR code (error correction level M) of `message`, one pixel per module, black on white, without a
// quiet zone: the tile around it supplies the white margin. Nothing when the encoder refuses the message
// (empty, or too long for any version).
std::optional<QImage> pairingQrCode(const QByteArray& message);

}  // namespace glimmet
