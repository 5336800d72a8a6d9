#pragma once

#include "store/ActiveWriters.h"
#include "studio/EditingPorts.h"

namespace glimmet {

// Clip editing for the controller: the real clip editor, live take and narration recorder.
class BasicEditingFactory final : public EditingFactory {
public:
    std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline) override;
    std::unique_ptr<LiveTakePort> makeLiveTake(const QString& movie, double start,
                                               std::function<double()> now) override;
    std::unique_ptr<NarrationPort> makeNarration(const QString& base) override;
    void useWriters(std::shared_ptr<ActiveWriters> writers) override { m_writers = std::move(writers); }

private:
    std::shared_ptr<ActiveWriters> m_writers;
};

}  // namespace glimmet
