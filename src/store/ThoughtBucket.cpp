/*
 * Turns buckets into manifest strings and back; the reverse compares against the forward mapping,
 * so each spelling stands in one place.
 */
#include "store/ThoughtBucket.h"

namespace glimmet {

QString bucketRawValue(ThoughtBucket bucket) {
    switch (bucket) {
    case ThoughtBucket::draft: return QStringLiteral("draft");
    case ThoughtBucket::shelf: return QStringLiteral("shelf");
    case ThoughtBucket::shared: return QStringLiteral("shared");
    case ThoughtBucket::trash: return QStringLiteral("trash");
    }
    return {};
}

std::optional<ThoughtBucket> bucketFromRawValue(const QString& raw) {
    // A bucket missing from this list would have a raw value but never be read back.
    for (const auto bucket : {ThoughtBucket::draft, ThoughtBucket::shelf, ThoughtBucket::shared, ThoughtBucket::trash}) {
        if (raw == bucketRawValue(bucket)) return bucket;
    }
    return std::nullopt;
}

}  // namespace glimmet
