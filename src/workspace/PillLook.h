#pragma once

#include "studio/PillTexts.h"

namespace glimmet {

class Studio;

// The mark in the corner of the pill's thumbnail, the first that applies.
enum class PillBadge { spinner, shelf, check, count, none };

PillBadge pillBadge(const PillState& state);

// The pill's flags as the controller holds them now; a saved thought that is gone counts as one capture.
PillState pillStateOf(const Studio& studio);

}  // namespace glimmet
