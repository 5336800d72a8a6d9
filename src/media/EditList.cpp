/*
 * Keeps a flat list of segments lying end to end while ranges are inserted, stretched or taken
 * out. Each edit checks its range first and returns false with the list untouched; otherwise
 * split() turns the range's ends into segment boundaries, the edit works on whole segments, and
 * shiftFrom() moves the rest so that no gap or overlap remains. sourceTime() depends on that order
 * for its binary search. split() and sourceTime() share source time out through rescaled(), so
 * cutting a segment and looking into it round the same way.
 */
#include "media/EditList.h"

namespace glimmet::media {

// Rounds towards minus infinity, not towards zero: 5·2/3 gives 3 and -5·2/3 gives -4. The product
// is formed in wider arithmetic, so it may exceed 64 bits as long as the result fits. `num` must
// not be negative; a `den` of zero or less gives 0 instead of a division.
std::int64_t EditList::rescaled(std::int64_t offset, std::int64_t num, std::int64_t den) {
    if (den <= 0) return 0;
    return av_rescale_rnd(offset, num, den, AV_ROUND_DOWN);
}

// Callers have already checked that `at` lies between 0 and the list's length; a negative time
// would give the first segment a negative length. A time already on a boundary changes nothing, so
// no empty segment arises.
qsizetype EditList::split(MediaTime at) {
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        Segment& s = m_segments[i];
        if (s.at == at) return i;
        if (at < s.end()) {
            const MediaTime into = at - s.at;
            // With 10 ticks showing 5 source ticks from 100, a cut 3 ticks in gives 3·5/10 = 1:
            // the head keeps 3 ticks showing 1 from 100, the tail gets 7 showing 4 from 101. The
            // tail takes the remainder rather than a rounded share of its own, so no source tick
            // is lost or shown twice. A still segment has 0 source ticks, so both halves show the
            // same picture.
            const MediaTime sourceInto{rescaled(into.ticks, s.sourceDuration.ticks, s.duration.ticks)};
            // The tail is computed before the head is shortened, because s.end() still has to be
            // the old end. The head is written before the insertion below, which can move the
            // list's storage and leave `s` dangling.
            Segment tail{at, s.end() - at, s.source + sourceInto, s.sourceDuration - sourceInto};
            s.duration = into;
            s.sourceDuration = sourceInto;
            m_segments.insert(i + 1, tail);
            return i + 1;
        }
    }
    return m_segments.size();
}

void EditList::shiftFrom(qsizetype index, MediaTime by) {
    for (qsizetype i = index; i < m_segments.size(); ++i) m_segments[i].at += by;
}

bool EditList::insert(MediaTime source, MediaTime duration, MediaTime at) {
    // `at` may equal the current length, which appends. The source range is not checked here,
    // since the list does not know how long the source is.
    if (duration.ticks <= 0 || at.ticks < 0 || at > this->duration()) return false;
    const qsizetype index = split(at);
    // split() has made `at` a boundary, so everything from `index` on moves later as a whole and
    // leaves a gap of exactly `duration` for the new segment, which plays at normal speed because
    // both of its lengths are equal.
    shiftFrom(index, duration);
    m_segments.insert(index, Segment{at, duration, source, duration});
    return true;
}

bool EditList::scale(MediaTime start, MediaTime duration, MediaTime to) {
    if (duration.ticks <= 0 || to.ticks <= 0 || start.ticks < 0 || start + duration > this->duration()) return false;
    // The start is split first: the second cut lies later and inserts behind `first`, so that
    // index stays valid. In the other order, cutting at the start would push `last` one place
    // further on.
    const qsizetype first = split(start);
    const qsizetype last = split(start + duration);
    // Each inner boundary keeps its share of the range; the last lands exactly on start + to.
    MediaTime at = start;
    for (qsizetype i = first; i < last; ++i) {
        Segment& s = m_segments[i];
        // The old end must be read before the segment is rewritten. Ends are scaled from the
        // range's start rather than lengths one by one, so rounding errors do not add up: three
        // 1-tick segments scaled to 2 ticks end at 0, 1 and 2, which gives lengths 0, 1 and 1.
        const MediaTime endOffset = s.end() - start;
        const MediaTime newEnd = start + MediaTime{rescaled(endOffset.ticks, to.ticks, duration.ticks)};
        s.at = at;
        s.duration = (i + 1 == last ? start + to : newEnd) - at;
        at = s.end();
    }
    // This moves earlier when `to` is shorter. It has to come before the removal below, which may
    // change the index that `last` stands for.
    shiftFrom(last, to - duration);
    // A segment shrunk to nothing by rounding shows nothing; drop it.
    m_segments.removeIf([](const Segment& s) { return s.duration.ticks <= 0; });
    return true;
}

bool EditList::remove(MediaTime start, MediaTime duration) {
    if (duration.ticks <= 0 || start.ticks < 0 || start + duration > this->duration()) return false;
    const qsizetype first = split(start);
    const qsizetype last = split(start + duration);
    m_segments.remove(first, last - first);
    // Once the range is gone, `first` is the index of the segment that followed it, and shifting
    // by the negative duration closes the gap.
    shiftFrom(first, MediaTime{} - duration);
    return true;
}

MediaTime EditList::sourceTime(MediaTime composed) const {
    if (m_segments.isEmpty()) return {};
    if (composed.ticks < 0) return m_segments.first().source;
    // Binary search: segments are sorted by composed start.
    qsizetype lo = 0, hi = m_segments.size();
    // Throughout the loop segment `lo` starts at or before the time, and `hi` is either the count
    // or a segment starting after it. This holds at the beginning because the first segment starts
    // at 0 and negative times have already returned.
    while (hi - lo > 1) {
        const qsizetype mid = (lo + hi) / 2;
        if (m_segments[mid].at <= composed)
            lo = mid;
        else
            hi = mid;
    }
    const Segment& s = m_segments[lo];
    // Only the last segment can get here, since any other one's end is the next one's start and
    // the search would have moved on to that.
    if (composed >= s.end()) return s.source + s.sourceDuration;
    // Rounding down keeps a time inside the segment short of the end of its source range: 9 ticks
    // into 10 that show 5 source ticks gives 4, not 5.
    return s.source + MediaTime{rescaled((composed - s.at).ticks, s.sourceDuration.ticks, s.duration.ticks)};
}

}  // namespace glimmet::media
