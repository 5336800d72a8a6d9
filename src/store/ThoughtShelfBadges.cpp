// Badges of captures and thoughts, cached against the saves of their sidecars and the thought's revision.
#include "store/ThoughtShelf.h"

#include "store/ClipTimeline.h"

namespace glimmet {

ThoughtShelf::CaptureBadges ThoughtShelf::badges(const QString& fileName) const {
    const std::uint64_t generation = ClipTimeline::generation();
    const QString name = fileName.section(u'/', -1);
    if (const auto hit = m_fileBadgeCache.find(fileName); hit != m_fileBadgeCache.end()) {
        // A save elsewhere leaves this entry as it is.
        if (hit->generation == generation) return hit->badges;
        if (ClipTimeline::savedGeneration(name) <= hit->generation) {
            hit->generation = generation;
            return hit->badges;
        }
    }
    ClipTimeline timeline;
    if (const auto media = fileURL(name)) {
        if (auto loaded = ClipTimeline::load(*media)) timeline = std::move(loaded).value();
    }
    const CaptureBadges result = captureBadges(name, timeline);
    m_fileBadgeCache.insert(fileName, {generation, result});
    return result;
}

ThoughtShelf::CaptureBadges ThoughtShelf::badges(const Thought& thought) const {
    const std::uint64_t generation = ClipTimeline::generation();
    if (const auto hit = m_badgeCache.constFind(thought.id);
        hit != m_badgeCache.constEnd() && hit->revision == thought.revision && hit->generation == generation) {
        return hit->badges;
    }
    CaptureBadges result;
    result.hasVoice = !thought.voice.isEmpty();
    for (const QString& file : thought.files) {
        const CaptureBadges one = badges(file);
        result.isVideo = result.isVideo || one.isVideo;
        result.hasVoice = result.hasVoice || one.hasVoice;
        result.hasMarks = result.hasMarks || one.hasMarks;
    }
    m_badgeCache.insert(thought.id, {thought.revision, generation, result});
    return result;
}

}  // namespace glimmet
