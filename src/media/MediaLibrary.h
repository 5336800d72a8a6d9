#pragma once

namespace glimmet::media {

// Quiets FFmpeg's informational log; safe to call from any thread, any number of times.
void initializeMedia();
// Registers the capture devices (V4L2, PulseAudio), whose library is only opened for them.
void registerDevices();

}  // namespace glimmet::media
