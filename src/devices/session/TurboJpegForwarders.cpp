// The TurboJPEG functions the app calls, opening the library on the first call (platform/LazyLibrary.h):
// nothing is decoded before a phone's preview arrives.
#include "platform/LazyLibrary.h"

#include <turbojpeg.h>

namespace {
constexpr const char* kTurboJpeg = "libturbojpeg.so.0";
}  // namespace

extern "C" {

GLIMMET_FORWARD(kTurboJpeg, tjhandle, tjInitDecompress, (void), ())
GLIMMET_FORWARD(kTurboJpeg, int, tjDecompressHeader3,
                (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, int* width, int* height,
                 int* jpegSubsamp, int* jpegColorspace),
                (handle, jpegBuf, jpegSize, width, height, jpegSubsamp, jpegColorspace))
GLIMMET_FORWARD(kTurboJpeg, int, tjDecompress2,
                (tjhandle handle, const unsigned char* jpegBuf, unsigned long jpegSize, unsigned char* dstBuf,
                 int width, int pitch, int height, int pixelFormat, int flags),
                (handle, jpegBuf, jpegSize, dstBuf, width, pitch, height, pixelFormat, flags))
GLIMMET_FORWARD(kTurboJpeg, int, tjDestroy, (tjhandle handle), (handle))
GLIMMET_FORWARD(kTurboJpeg, int, tjGetErrorCode, (tjhandle handle), (handle))

}  // extern "C"
