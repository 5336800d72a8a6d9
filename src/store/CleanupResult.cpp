/*
 * The held folder does the removing; here only its refusal is noted.
 */
#include "store/CleanupResult.h"

#include "store/HeldFolder.h"

namespace glimmet {

void CleanupResult::remove(const HeldFolder& folder, const QString& relative) {
    if (!folder.remove(relative)) failed = true;
}

}  // namespace glimmet
