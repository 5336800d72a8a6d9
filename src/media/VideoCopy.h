#pragma once

#include "media/Composition.h"
#include "platform/CancelToken.h"
#include "platform/Result.h"

namespace glimmet::media {

// Writes a composition as an MPEG-4 movie whose pictures are its movie's own packets, copied without
// decoding, with the display matrix kept. The stretch shown is cut by presentation time: the copy
// starts at the keyframe at or before it, and the file's edit list hides what lies outside it.
// With `withSound` the placements are mixed and encoded as narration (NarrationEncoder); without,
// the movie has no sound. Only a composition that plays one stretch of its movie at its own speed
// can be copied; any other fails. Any thread.
Result<void> copyComposition(const Composition& composition, const QString& destination, bool withSound,
                             const CancelToken& cancel = {});

}  // namespace glimmet::media
