#pragma once

#include "media/MediaTime.h"

#include <QList>

namespace glimmet::media {

// The edits of one track: which stretch of the source plays when on the composed axis. Segments lie
// end to end from composed time 0; a segment whose composed length differs from its source length
// plays its source faster or slower (a still segment stretched over seconds shows one picture).
class EditList {
public:
    struct Segment {
        MediaTime at;
        MediaTime duration;
        MediaTime source;
        MediaTime sourceDuration;

        MediaTime end() const { return at + duration; }
        bool operator==(const Segment&) const = default;
    };

    EditList() = default;
    // Segments that already lie end to end from composed time 0.
    explicit EditList(QList<Segment> segments) : m_segments(std::move(segments)) {}

    // Puts the source range [source, source + duration) at composed time `at` (at most the current
    // length), moving what lay after it later. False for an empty range or a time outside the list.
    bool insert(MediaTime source, MediaTime duration, MediaTime at);
    // Plays the composed range [start, start + duration) in `to` instead; what follows moves by the
    // difference. False when the range is empty, lies outside the list, or `to` is not positive.
    bool scale(MediaTime start, MediaTime duration, MediaTime to);
    // Takes out the composed range [start, start + duration); what follows moves earlier.
    bool remove(MediaTime start, MediaTime duration);

    MediaTime duration() const { return m_segments.isEmpty() ? MediaTime{} : m_segments.last().end(); }
    // The source time shown at a composed time; times before 0 give the first source time and
    // times at or past the end the end of the last segment's source.
    MediaTime sourceTime(MediaTime composed) const;
    const QList<Segment>& segments() const { return m_segments; }

    bool operator==(const EditList&) const = default;

    // offset·num/den rounded down, without overflow for the longest clips: how every edit shares a
    // segment's source out over its composed length.
    static std::int64_t rescaled(std::int64_t offset, std::int64_t num, std::int64_t den);

private:
    // Makes `at` a segment boundary and returns the index of the segment that starts there
    // (the segment count when `at` is the end).
    qsizetype split(MediaTime at);
    void shiftFrom(qsizetype index, MediaTime by);

    QList<Segment> m_segments;
};

}  // namespace glimmet::media
