/*
 * Converts between wall-clock readings, QDateTime and seconds from the 2001 reference, with Unix
 * seconds as the step between them.
 */
#include "platform/Date.h"

#include <QTimeZone>

#include <chrono>

namespace glimmet {

Date Date::now() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return fromUnixSeconds(double(micros) / 1e6);
}

Date Date::fromDateTime(const QDateTime& time) { return fromUnixSeconds(double(time.toMSecsSinceEpoch()) / 1000.0); }

Date Date::fromUnixSeconds(double seconds) { return {seconds - kReferenceDateUnixSeconds}; }

double Date::unixSeconds() const { return sinceReference + kReferenceDateUnixSeconds; }

// The cast drops any fraction of a millisecond, so a trip through QDateTime can lose precision.
QDateTime Date::toDateTime() const { return QDateTime::fromMSecsSinceEpoch(qint64(unixSeconds() * 1000.0), Qt::UTC); }

}  // namespace glimmet
