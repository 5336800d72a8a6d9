/*
 * Works out what the review controls show from plain values passed in, with no widget and no
 * stored state. Each of() function settles the cases that overrule others first and fills in the
 * rest from there. A null result means the ring or the mark buttons are not shown at all.
 */
#include "editing/ReviewControlLooks.h"

#include "kit/GlimmetColor.h"
#include "kit/IconButtonLook.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// Not a number reads as 0, so a ring is never drawn from a bad fraction.
double fraction(double value, double of) {
    // Infinity passes through; the caller's limits bring it back into range.
    const double f = value / of;
    return std::isnan(f) ? 0 : f;
}

}  // namespace

PlaybackButtonLook PlaybackButtonLook::of(const Inputs& in) {
    PlaybackButtonLook look;
    // The 0.01 s slack lets a clip that stops just short count as ended: with upper at 10, 9.995
    // does and 9.98 doesn't. Without a take the button stays usable at the end.
    look.atEnd = in.speaking && !in.playing && in.position >= in.upper - 0.01;
    look.glyph = in.playing ? GlimmetGlyph::pause : GlimmetGlyph::play;
    look.label = look.atEnd   ? QStringLiteral("End of recording")
                 : in.playing ? QStringLiteral("Pause video")
                              : QStringLiteral("Play video");
    if (look.atEnd) {
        look.help = QStringLiteral("End of recording · Narration continues");
    } else {
        look.help = look.label + QStringLiteral("  Space");
        if (in.speaking) look.help += QStringLiteral(" · Narration continues while paused");
    }
    look.enabled = in.ready && !look.atEnd;
    look.opacity = look.enabled ? 1 : 0.45;
    return look;
}

std::optional<ProgressRing> ProgressRing::of(const Inputs& in) {
    if (in.showsTimeline && !in.speaking) return std::nullopt;
    // Written as a negation so a duration that is not a number is turned away too.
    if (!(in.duration > 0)) return std::nullopt;
    const double d = in.duration;
    ProgressRing ring;
    ring.lo = std::min(std::max(fraction(in.trimStart.value_or(0), d), 0.0), 1.0);
    const double u = fraction(in.upper, d);
    const double p = fraction(in.position, d);
    // Keeps 0 <= lo <= end <= hi <= 1. A clip of 20 s trimmed to 5 and 15 at position 10 gives lo
    // 0.25, hi 0.75 and end 0.5; at position 2, end is held at lo and the progress is empty.
    const double hi = u < ring.lo ? ring.lo : u;
    const double c = p < ring.lo ? ring.lo : p;
    ring.hi = std::min(hi, 1.0);
    ring.end = std::min(c, ring.hi);
    ring.showsRange = ring.lo > 0 || hi < 1;
    return ring;
}

TimelineButtonLook TimelineButtonLook::of(bool showsTimeline) {
    if (showsTimeline)
        return {GlimmetColor::amber(), QStringLiteral("Hide timeline"),
                QStringLiteral("Hide timeline to draw underneath  W")};
    return {Qt::white, QStringLiteral("Show timeline"), QStringLiteral("Show timeline to scrub and trim  W")};
}

double MarkControlsLook::margin(QSizeF offered, QSize media) {
    // In an area of 1000 by 600, a picture of 800 by 600 leaves 100 on each side. A picture too
    // wide for the area gives a negative margin, which of() treats as too small.
    return (offered.width() - offered.height() * media.width() / std::max(media.height(), 1)) * 0.5;
}

std::optional<MarkControlsLook> MarkControlsLook::of(QSizeF offered, QSize media, bool hasMarks, bool canUndoTakeMark,
                                                     bool inkCanUndo) {
    const double free = margin(offered, media);
    if (!(free >= kMinimumMargin) || !hasMarks) return std::nullopt;
    return MarkControlsLook{canUndoTakeMark, inkCanUndo};
}

GlassColors reviewButtonGlass(qreal hover) {
    return blendGlassColors(glassColors(std::nullopt), glassColors(iconButtonSurfaceTint(false, true, std::nullopt)),
                            hover);
}

}  // namespace glimmet
