#pragma once

extern "C" {
#include <libavutil/mathematics.h>
#include <libavutil/rational.h>
}

#include <cmath>
#include <compare>
#include <cstdint>
#include <optional>

namespace glimmet::media {

// A time on a media axis in whole ticks of 1/240000 s. Every rate the clips use (60000 for edits,
// 48000 for voices, 600, 60 and 30) divides it, so those times add and compare exactly.
struct MediaTime {
    static constexpr std::int64_t kTicksPerSecond = 240000;
    static constexpr AVRational kTimeBase{1, int(kTicksPerSecond)};

    std::int64_t ticks = 0;

    static constexpr MediaTime fromTicks(std::int64_t ticks) { return MediaTime{ticks}; }
    // `seconds` rounded to the nearest 1/timescale s; none for a number that is not finite or a
    // timescale that does not divide the tick rate.
    static std::optional<MediaTime> fromSeconds(double seconds, int timescale);
    // A fraction of a second, such as 1/600 or 1/30.
    static constexpr MediaTime fraction(std::int64_t value, std::int64_t timescale) {
        return MediaTime{value * (kTicksPerSecond / timescale)};
    }
    // A timestamp in a stream's time base, rounded to the nearest tick.
    static MediaTime fromTimestamp(std::int64_t timestamp, AVRational timeBase) {
        return MediaTime{
            av_rescale_q_rnd(timestamp, timeBase, kTimeBase, AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX))};
    }

    double seconds() const { return double(ticks) / double(kTicksPerSecond); }
    // This time in a stream's time base, rounded to the nearest unit.
    std::int64_t timestamp(AVRational timeBase) const {
        return av_rescale_q_rnd(ticks, kTimeBase, timeBase, AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    }
    // Whole frames at a sample rate, rounded down.
    std::int64_t frames(int rate) const { return av_rescale_rnd(ticks, rate, kTicksPerSecond, AV_ROUND_DOWN); }

    constexpr MediaTime operator+(MediaTime other) const { return {ticks + other.ticks}; }
    constexpr MediaTime operator-(MediaTime other) const { return {ticks - other.ticks}; }
    constexpr MediaTime& operator+=(MediaTime other) {
        ticks += other.ticks;
        return *this;
    }
    constexpr MediaTime& operator-=(MediaTime other) {
        ticks -= other.ticks;
        return *this;
    }
    constexpr auto operator<=>(const MediaTime&) const = default;
};

inline std::optional<MediaTime> MediaTime::fromSeconds(double seconds, int timescale) {
    if (!std::isfinite(seconds) || timescale <= 0 || kTicksPerSecond % timescale) return std::nullopt;
    const double units = std::round(seconds * timescale);
    // Beyond this the ticks would not fit; no clip comes near it.
    if (std::fabs(units) > 9.0e12) return std::nullopt;
    return MediaTime{std::int64_t(units) * (kTicksPerSecond / timescale)};
}

}  // namespace glimmet::media
