#include "studio/Studio.h"

#include "store/ThoughtShelf.h"

namespace glimmet {

// The narration and copy flows reached from the dispatcher. Narration reaches only the
// recorder's own stop and cancel here; copying is not offered yet (canCopy is false), so the keys
// and buttons that copy stay inert.

void Studio::stopVoice() {
    if (m_voice) m_voice->stopVoice();
}

void Studio::cancelVoice() {
    if (m_voice) m_voice->cancelVoice();
}

void Studio::talk() {}
void Studio::removeNarration() {}
void Studio::playMemo() {}
void Studio::saveInk() {}
void Studio::shareAndCollapse(bool) {}
bool Studio::canCopy() const { return false; }

void Studio::revealInFinder() { emit revealRequested(); }

}  // namespace glimmet
