#pragma once

#include <QStringList>

namespace glimmet {

class Studio;

// The files "Show in Finder" selects in the file manager: on the editor page the open capture, on a
// gallery page every file of the chosen thoughts in list order; only files that exist. Empty means the
// Captures folder itself is opened.
QStringList finderTargets(const Studio& studio);

}  // namespace glimmet
