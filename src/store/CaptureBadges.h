#pragma once

#include "store/ClipTimeline.h"

#include <QString>

namespace glimmet {

// The small badges of a capture or a thought in the galleries and the capture stack.
struct CaptureBadges {
    // Plays over time: a movie, or a still with narration.
    bool isVideo = false;
    bool hasVoice = false;
    // At least one ink mark shows in what would be shared.
    bool hasMarks = false;

    bool operator==(const CaptureBadges&) const = default;
};

// The badges of one capture file from its name and its timeline (the empty one when it has no
// readable sidecar).
CaptureBadges captureBadges(const QString& fileName, const ClipTimeline& timeline);

}  // namespace glimmet
