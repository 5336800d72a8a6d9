// The libqrencode functions the app calls, opening the library on the first call (platform/LazyLibrary.h):
// a pairing code is drawn only once a pairing is offered.
#include "platform/LazyLibrary.h"

#include <qrencode.h>

namespace {
constexpr const char* kQrencode = "libqrencode.so.4";
}  // namespace

extern "C" {

GLIMMET_FORWARD(kQrencode, QRcode*, QRcode_encodeData,
                (int size, const unsigned char* data, int version, QRecLevel level), (size, data, version, level))
GLIMMET_FORWARD(kQrencode, void, QRcode_free, (QRcode * qrcode), (qrcode))

}  // extern "C"
