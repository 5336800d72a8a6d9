#pragma once

#include "studio/EditingPorts.h"

namespace glimmet {

// Clip editing for the controller: the real clip editor and narration recorder, and until the editing
// subsystem provides its own, a live take without marks or voice that leaves no sidecar.
class BasicEditingFactory final : public EditingFactory {
public:
    std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline) override;
    std::unique_ptr<LiveTakePort> makeLiveTake(const QString& movie, double start,
                                               std::function<double()> now) override;
    std::unique_ptr<NarrationPort> makeNarration(const QString& base) override;
};

}  // namespace glimmet
