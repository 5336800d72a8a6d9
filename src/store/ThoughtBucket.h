#pragma once

#include <QString>

#include <optional>

namespace glimmet {

enum class ThoughtBucket { draft, shelf, shared, trash };

// The raw value stored in the manifest.
QString bucketRawValue(ThoughtBucket bucket);
// Exact, case-sensitive match of one of the four raw values.
std::optional<ThoughtBucket> bucketFromRawValue(const QString& raw);

}  // namespace glimmet
