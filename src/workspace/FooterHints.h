#pragma once

#include "workspace/FooterElement.h"
#include "workspace/FooterState.h"

namespace glimmet::footerHints {

// The footer row of the current footer mode: what the keys do now, offered as buttons that send the
// same commands.
FooterRowContent footer(const FooterState& s);

// The length the editor's chip shows: the end of the last speech, 0 when negative or not a number.
double chipDuration(double lastSpeechEnd);

}  // namespace glimmet::footerHints
