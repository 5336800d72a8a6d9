#pragma once

#include "workspace/FooterElement.h"
#include "workspace/FooterState.h"

namespace glimmet::captureControls {

// "Saving Recording…" until a byte has arrived, then the running size.
QString savingClipLabel(qint64 byteCount);

// The Screenshot and Record buttons of the live picture and their busy states, in the footer modes live,
// startingRecording, capturingScreenshot and finishingClip.
QList<FooterElement> captureActions(const FooterState& s);

// Seconds the Finish button's clock shows: since the recording started, else the narration take's
// progress in the open editor; 0 when neither is known or it is not a finite positive time.
double finishElapsed(const FooterState& s);

// The row while a recording or a narration take runs: Cancel, the microphone and freeze buttons (or the
// clip's play button), and Finish with its clock.
QList<FooterElement> takeActions(const FooterState& s);

// The chip that stands for an existing narration of `seconds`.
FooterElement narrationChip(double seconds);

// The file's path extension is exactly "png"; a missing file is not.
bool isPngFile(const QString& file);

}  // namespace glimmet::captureControls
