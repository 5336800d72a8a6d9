/*
 * Works out a capture's badges from its file name and timeline alone, without touching the disk.
 * Whether it plays over time decides how marks are judged: against the trimmed range for a video,
 * by having no end for a still.
 */
#include "store/CaptureBadges.h"

#include <algorithm>
#include <limits>

namespace glimmet {

namespace {

// A mark counts on a video when some of it shows inside the trimmed range.
bool showsInRange(const ClipTimeline::Mark& mark, double lower, double upper) {
    if (mark.samples.isEmpty()) return false;
    const double visibleEnd = std::min(mark.end.value_or(std::numeric_limits<double>::infinity()), upper);
    // A stroke of several samples shows from its second one. With samples at 1 and 3 and an end at
    // 2, visibleEnd is 2, which is not past 3, so the mark never shows.
    const double firstShown = mark.samples.size() >= 2 ? mark.samples.at(1).time : mark.samples.at(0).time;
    return visibleEnd > lower && visibleEnd > firstShown;
}

}  // namespace

CaptureBadges captureBadges(const QString& fileName, const ClipTimeline& timeline) {
    CaptureBadges badges;
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The comparison is case-sensitive, and a leading dot starts no extension.
    const bool movie = dot > 0 && fileName.mid(dot + 1) == u"mp4";
    badges.hasVoice = !timeline.voice.isEmpty();
    badges.isVideo = movie || badges.hasVoice;
    if (badges.isVideo) {
        const double lower = timeline.trimStart.value_or(0);
        // A trim end before the start collapses the range: 5 and 3 give 5 to 5, where no mark
        // counts.
        const double upper = std::max(lower, timeline.trimEnd.value_or(std::numeric_limits<double>::infinity()));
        badges.hasMarks = std::any_of(timeline.marks.begin(), timeline.marks.end(),
                                      [&](const ClipTimeline::Mark& m) { return showsInRange(m, lower, upper); });
    } else {
        // A shared still shows only the marks that never end.
        badges.hasMarks = std::any_of(timeline.marks.begin(), timeline.marks.end(),
                                      [](const ClipTimeline::Mark& m) { return !m.end.has_value(); });
    }
    return badges;
}

}  // namespace glimmet
