/*
 * Stateless sizing and wording rules for the capture dock.
 */
#include "workspace/DockRules.h"

#include "platform/PlatformText.h"

namespace glimmet::dockRules {

int rowWidth(int files) {
    // A negative count is treated as zero, leaving just the 10 points of padding; 3 files give 138
    // + 14 + 10 = 162.
    const int n = std::max(files, 0);
    return n * kTileWidth + std::max(n - 1, 0) * kTileSpacing + 2 * kRowPadding;
}

QString deleteHelp(bool current, ThoughtBucket bucket, int files) {
    if (!current) return QStringLiteral("Delete capture");
    return bucket == ThoughtBucket::draft && files >= 2 ? platformText(QStringLiteral("Delete capture  ⇧⌘⌫"))
                                                        : platformText(QStringLiteral("Delete capture  ⌘⌫"));
}

// Offsets count from zero, so offset 1 of 3 files reads "Capture 2 of 3".
QString tileName(int offset, int files) { return QStringLiteral("Capture %1 of %2").arg(offset + 1).arg(files); }

bool showsAddTile(bool canCapture, bool narrating) { return canCapture && !narrating; }

}  // namespace glimmet::dockRules
