#pragma once

#include "platform/Result.h"

namespace glimmet {

inline const QString kUSBErrorDomain = QStringLiteral("Glimmet.USB");

// Failures of the USB screen controller (codes 1 to 3) and of its capture worker (4 to 6).
namespace usb {

enum class ErrorCode {
    noDevice = 1,
    streamInactive = 2,
    noRecording = 3,
    noFrameYet = 4,
    encodingFailed = 5,
    noFramesCaptured = 6,
};

Failure failure(ErrorCode code, const QString& message);
Failure noDeviceSelected();
// Code 2: the camera text for the operation when access was refused, else the stream text.
Failure screenshotStreamInactive(bool permissionDenied);
Failure recordingStreamInactive(bool permissionDenied);
Failure noRecordingInProgress();
Failure noFrameYet();
Failure screenshotEncodingFailed();
Failure noFramesCaptured();
// A file that could not be written, for no reason known to the writer.
Failure fileWriteUnknown();

inline const QString kDeviceNotFound = QStringLiteral("Couldn’t find the USB device.");
inline const QString kCannotAttach = QStringLiteral("Couldn’t attach the USB device screen.");
inline const QString kCannotReadFrames = QStringLiteral("Couldn’t read frames from the USB device.");
inline const QString kDisconnectedWhileRecording = QStringLiteral("USB device disconnected while recording.");

}  // namespace usb

}  // namespace glimmet
