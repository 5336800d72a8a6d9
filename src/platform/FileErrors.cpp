/*
 * Builds the shared file failures, which have one domain and a code each, and recognises
 * cancellation.
 */
#include "platform/FileErrors.h"

namespace glimmet::fileErrors {

Failure corruptFile() {
    return {kDomain, corruptFileCode,
            QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")};
}

Failure writeUnknown() { return {kDomain, writeUnknownCode, QStringLiteral("The file couldn’t be saved.")}; }

Failure cancelled() { return {kDomain, cancelledCode, QStringLiteral("The operation was cancelled.")}; }

// Both parts must match, since another domain may use the same number.
bool isCancelled(const Failure& failure) { return failure.domain == kDomain && failure.code == cancelledCode; }

}  // namespace glimmet::fileErrors
