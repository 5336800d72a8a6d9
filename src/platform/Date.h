#pragma once

#include <QDateTime>

#include <compare>

namespace glimmet {

// A point in time as seconds since 2001-01-01 00:00:00 UTC, the form stored in every file of the app.
// Kept as a double so fractional seconds survive a round trip through JSON.
struct Date {
    double sinceReference = 0;

    static Date now();
    static Date fromDateTime(const QDateTime& time);
    static Date fromUnixSeconds(double seconds);

    double unixSeconds() const;
    QDateTime toDateTime() const;
    Date plus(double seconds) const { return {sinceReference + seconds}; }
    double secondsSince(Date other) const { return sinceReference - other.sinceReference; }

    auto operator<=>(const Date&) const = default;
};

// 2001-01-01 00:00:00 UTC in Unix seconds.
inline constexpr double kReferenceDateUnixSeconds = 978307200.0;

}  // namespace glimmet
