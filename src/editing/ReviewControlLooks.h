#pragma once

#include "kit/GlassSurface.h"
#include "kit/GlimmetGlyph.h"

#include <QColor>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <optional>

namespace glimmet {

// What the play/pause button of a clip under review shows, from the editor's state.
struct PlaybackButtonLook {
    struct Inputs {
        bool playing = false;
        bool speaking = false;
        bool ready = false;
        double position = 0;
        double upper = 0;
    };

    // Paused at the end of the range during a take: the video cannot go on, the narration can.
    bool atEnd = false;
    GlimmetGlyph glyph = GlimmetGlyph::play;
    QString label;
    QString help;
    bool enabled = true;
    double opacity = 1;
    bool operator==(const PlaybackButtonLook&) const = default;

    static PlaybackButtonLook of(const Inputs& inputs);
};

// The thin ring round the play button: fractions of the whole clip, from the top and clockwise.
struct ProgressRing {
    struct Inputs {
        bool showsTimeline = true;
        bool speaking = false;
        double duration = 0;
        std::optional<double> trimStart;
        double upper = 0;
        double position = 0;
    };

    double lo = 0;
    // The range's end, never past the clip.
    double hi = 0;
    // Where the amber progress ends.
    double end = 0;
    // The white range shows only on a trimmed clip.
    bool showsRange = false;
    bool operator==(const ProgressRing&) const = default;

    // Only while the strip is off screen (switched off, or hidden by a take) and the clip has a length.
    static std::optional<ProgressRing> of(const Inputs& inputs);
};

// The button that shows or hides the timeline strip.
struct TimelineButtonLook {
    QColor color;
    QString label;
    QString help;
    bool operator==(const TimelineButtonLook&) const = default;

    static TimelineButtonLook of(bool showsTimeline);
};

// Which of the two mark buttons show beside a picture during a take.
struct MarkControlsLook {
    static constexpr double kMinimumMargin = 64;

    bool undo = false;
    bool clear = false;
    bool operator==(const MarkControlsLook&) const = default;

    // The margin left on each side when a picture of `media` pixels fills the height of `offered`.
    static double margin(QSizeF offered, QSize media);
    // Nothing when the margin is under 64 points or the ink has no marks; then each button as it may act.
    static std::optional<MarkControlsLook> of(QSizeF offered, QSize media, bool hasMarks, bool canUndoTakeMark,
                                              bool inkCanUndo);
};

// The plain glass of the review buttons, lighter as the pointer comes over them (`hover` 0...1).
GlassColors reviewButtonGlass(qreal hover);

}  // namespace glimmet
