#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

// Qt's `forever` loop macro would swallow the retention case of that name.
#undef forever

namespace glimmet {

// How long shared thoughts and their export copies stay.
enum class CaptureRetention { oneDay, sevenDays, thirtyDays, forever };

// Every case, in the order the settings list them.
QList<CaptureRetention> allCaptureRetentions();
// The stored string of a retention.
QString retentionRawValue(CaptureRetention retention);
// Exact match of one of the four stored strings; anything else gives none.
std::optional<CaptureRetention> retentionFromRawValue(const QString& raw);
// The period in seconds; none for `forever`, which never ages anything out.
std::optional<double> retentionPeriod(CaptureRetention retention);

}  // namespace glimmet

Q_DECLARE_METATYPE(glimmet::CaptureRetention)
