/*
 * Turns a byte count into text by dividing by 1000 until the value drops below 1000, rounding to
 * the unit's number of decimals and trimming what is left over.
 */
#include "devices/wireless/ByteCountText.h"

#include <QLocale>

#include <cmath>

namespace glimmet {

QString fileByteCountText(qint64 bytes) {
    if (bytes == 0) return QStringLiteral("Zero KB");
    if (bytes == 1) return QStringLiteral("1 byte");
    if (bytes < 1000) return QString::number(bytes) + QStringLiteral(" bytes");

    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int decimals[] = {0, 1, 2, 2, 2, 2};
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // 2150000000 bytes starts as 2150000 KB, and two divisions leave 2.15 with unit 2, GB. The
    // limit of 5 keeps the index on the last unit.
    while (unit < 5 && value >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    // Rounding can reach the next unit (999.96 MB reads as 1 GB).
    const double scale = std::pow(10.0, decimals[unit]);
    double rounded = std::round(value * scale) / scale;
    if (rounded >= 1000.0 && unit < 5) {
        ++unit;
        rounded = std::round(value / 1000.0 * std::pow(10.0, decimals[unit])) / std::pow(10.0, decimals[unit]);
    }
    QString number = QString::number(rounded, 'f', decimals[unit]);
    // Whole numbers skip the trimming, so 100 KB keeps its zeros.
    if (number.contains(u'.')) {
        while (number.endsWith(u'0')) number.chop(1);
        if (number.endsWith(u'.')) number.chop(1);
    }
    return number + u' ' + QLatin1String(units[unit]);
}

}  // namespace glimmet
