/*
 * Pairs each USB failure message with its numeric code and the shared USB domain, through one
 * helper that the named functions call.
 */
#include "devices/usb/USBErrors.h"

#include "platform/FileErrors.h"

namespace glimmet::usb {

// The enum value itself becomes the stored number, for example noFrameYet as 4, so renumbering
// ErrorCode changes what code comparing numbers sees.
Failure failure(ErrorCode code, const QString& message) { return Failure{kUSBErrorDomain, int(code), message}; }

Failure noDeviceSelected() { return failure(ErrorCode::noDevice, QStringLiteral("No USB iPhone or iPad selected.")); }

Failure screenshotStreamInactive(bool permissionDenied) {
    // Both branches carry code 2 and differ only in the text, so a caller can't tell refused
    // access from an idle stream by the code.
    return failure(ErrorCode::streamInactive,
                   permissionDenied
                       ? QStringLiteral("Allow Camera access in System Settings to capture your USB device screen.")
                       : QStringLiteral("USB screen stream is not active."));
}

Failure recordingStreamInactive(bool permissionDenied) {
    return failure(ErrorCode::streamInactive,
                   permissionDenied
                       ? QStringLiteral("Allow Camera access in System Settings to record your USB device screen.")
                       : QStringLiteral("USB screen stream is not active."));
}

Failure noRecordingInProgress() {
    return failure(ErrorCode::noRecording, QStringLiteral("No USB recording in progress."));
}

Failure noFrameYet() {
    return failure(ErrorCode::noFrameYet,
                   QStringLiteral("Waiting for the USB device screen frame. Try again in a moment."));
}

Failure screenshotEncodingFailed() {
    return failure(ErrorCode::encodingFailed, QStringLiteral("Couldn’t encode the USB screenshot."));
}

Failure noFramesCaptured() {
    return failure(ErrorCode::noFramesCaptured, QStringLiteral("No video frames were captured."));
}

// Bypasses failure(), so no ErrorCode value stands for this case.
Failure fileWriteUnknown() { return fileErrors::writeUnknown(); }

}  // namespace glimmet::usb
