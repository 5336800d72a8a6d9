#pragma once

namespace glimmet::media {

// Registers the capture devices and quiets FFmpeg's informational log; safe to call from any thread,
// any number of times.
void initializeMedia();

}  // namespace glimmet::media
