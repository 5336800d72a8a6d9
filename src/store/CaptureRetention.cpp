/*
 * Translates the retention choices to and from their stored strings and into seconds. Reading back
 * searches the list of all cases, so a new case must be added to that list as well as to both
 * switches, or its stored string would not be recognised.
 */
#include "store/CaptureRetention.h"

namespace glimmet {

QList<CaptureRetention> allCaptureRetentions() {
    return {CaptureRetention::oneDay, CaptureRetention::sevenDays, CaptureRetention::thirtyDays,
            CaptureRetention::forever};
}

QString retentionRawValue(CaptureRetention retention) {
    switch (retention) {
        case CaptureRetention::oneDay: return QStringLiteral("oneDay");
        case CaptureRetention::sevenDays: return QStringLiteral("sevenDays");
        case CaptureRetention::thirtyDays: return QStringLiteral("thirtyDays");
        case CaptureRetention::forever: return QStringLiteral("forever");
    }
    // Reached only by a value outside the four cases.
    return {};
}

std::optional<CaptureRetention> retentionFromRawValue(const QString& raw) {
    for (const auto retention : allCaptureRetentions()) {
        if (raw == retentionRawValue(retention)) return retention;
    }
    return std::nullopt;
}

std::optional<double> retentionPeriod(CaptureRetention retention) {
    switch (retention) {
        // Whole days of 86400 seconds: 7 × 86400 is 604800 and 30 × 86400 is 2592000.
        case CaptureRetention::oneDay: return 86400.0;
        case CaptureRetention::sevenDays: return 604800.0;
        case CaptureRetention::thirtyDays: return 2592000.0;
        case CaptureRetention::forever: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace glimmet
