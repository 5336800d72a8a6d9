#pragma once

#include "store/ClipTimeline.h"

// A recording's timeline of `count` strokes of 60 samples, a second of drawing each, as the ink input
// records them.
inline glimmet::ClipTimeline strokeTimeline(int count) {
    glimmet::ClipTimeline timeline;
    for (int m = 0; m < count; ++m) {
        glimmet::ClipTimeline::Mark mark;
        for (int s = 0; s < 60; ++s)
            mark.samples.append({QPointF(0.123456789 + s * 0.0013, 0.87654321 - m * 0.00007), m * 0.25 + s / 60.0});
        mark.end = m * 0.25 + 3.0;
        timeline.marks.append(mark);
    }
    return timeline;
}
