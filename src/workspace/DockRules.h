#pragma once

#include "store/ThoughtBucket.h"

#include <QString>

namespace glimmet {

namespace dockRules {

inline constexpr int kTileWidth = 46, kTileHeight = 54, kTileSpacing = 7, kRowPadding = 5, kHeight = 68;

// The tile row's width: 46-point tiles 7 apart with 5 at each end; the scroll area is never wider.
int rowWidth(int files);
// The current tile's delete badge names the key that deletes it: ⇧⌘⌫ in a draft of several captures.
QString deleteHelp(bool current, ThoughtBucket bucket, int files);
// "Capture 2 of 3".
QString tileName(int offset, int files);
// Another screenshot can join the thought unless nothing is connected or a narration runs.
bool showsAddTile(bool canCapture, bool narrating);

}  // namespace dockRules

}  // namespace glimmet
