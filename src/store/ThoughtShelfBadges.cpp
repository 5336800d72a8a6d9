// Badges of captures and thoughts, cached against the saves of their sidecars and the thought's revision.
#include "store/ThoughtShelf.h"

#include "platform/Background.h"
#include "store/ClipTimeline.h"
#include "store/SidecarWriter.h"

#include <QFileInfo>
#include <QPointer>

namespace glimmet {

namespace {

CaptureBadges readBadges(const QString& name, const QString& media) {
    ClipTimeline timeline;
    if (auto loaded = ClipTimeline::load(media)) timeline = std::move(loaded).value();
    return captureBadges(name, timeline);
}

}  // namespace

CaptureBadges ThoughtShelf::badges(const QString& fileName, BadgeRead read) const {
    bool known = true;
    return fileBadges(fileName, read, known);
}

CaptureBadges ThoughtShelf::fileBadges(const QString& fileName, BadgeRead read, bool& known) const {
    const std::uint64_t generation = ClipTimeline::generation();
    const QString name = fileName.section(u'/', -1);
    const auto hit = m_fileBadgeCache.find(fileName);
    if (hit != m_fileBadgeCache.end()) {
        // A save elsewhere leaves this entry as it is.
        if (hit->generation == generation) return hit->badges;
        if (ClipTimeline::savedGeneration(name) <= hit->generation) {
            hit->generation = generation;
            return hit->badges;
        }
    }
    const auto media = fileURL(name);
    if (!media) {
        const CaptureBadges result = captureBadges(name, ClipTimeline{});
        m_fileBadgeCache.insert(fileName, {generation, result});
        return result;
    }
    if (read == BadgeRead::inBackground) {
        const auto sidecar = ClipTimeline::sidecarPath(*media);
        // A timeline still on its way to the disk is at hand; one on disk is read here only when small.
        if (sidecar && !SidecarWriter::shared().queued(*sidecar) && QFileInfo(*sidecar).size() > kBadgesReadAtOnce) {
            known = false;
            const auto running = m_badgeReads.constFind(fileName);
            if (running == m_badgeReads.constEnd() || *running < ClipTimeline::savedGeneration(name)) {
                m_badgeReads.insert(fileName, generation);
                QPointer<ThoughtShelf> weak(const_cast<ThoughtShelf*>(this));
                runInBackground([name, media = *media] { return readBadges(name, media); },
                                [weak, fileName, generation](CaptureBadges result) {
                                    if (!weak) return;
                                    // A later read for a newer save answers for itself.
                                    if (weak->m_badgeReads.value(fileName) != generation) return;
                                    weak->m_badgeReads.remove(fileName);
                                    const auto cached = weak->m_fileBadgeCache.constFind(fileName);
                                    if (cached == weak->m_fileBadgeCache.constEnd() || cached->generation <= generation)
                                        weak->m_fileBadgeCache.insert(fileName, {generation, result});
                                    emit weak->badgesRead();
                                });
            }
            // Meanwhile: what it showed before its last save, or what a capture without a sidecar shows.
            return hit != m_fileBadgeCache.end() ? hit->badges : captureBadges(name, ClipTimeline{});
        }
    }
    const CaptureBadges result = readBadges(name, *media);
    m_fileBadgeCache.insert(fileName, {generation, result});
    return result;
}

CaptureBadges ThoughtShelf::badges(const Thought& thought, BadgeRead read) const {
    const std::uint64_t generation = ClipTimeline::generation();
    if (const auto hit = m_badgeCache.constFind(thought.id);
        hit != m_badgeCache.constEnd() && hit->revision == thought.revision && hit->generation == generation) {
        return hit->badges;
    }
    CaptureBadges result;
    result.hasVoice = !thought.voice.isEmpty();
    bool allKnown = true;
    for (const QString& file : thought.files) {
        bool known = true;
        const CaptureBadges one = fileBadges(file, read, known);
        allKnown = allKnown && known;
        result.isVideo = result.isVideo || one.isVideo;
        result.hasVoice = result.hasVoice || one.hasVoice;
        result.hasMarks = result.hasMarks || one.hasMarks;
    }
    // Badges still being read are asked for again once they are in.
    if (allKnown) m_badgeCache.insert(thought.id, {thought.revision, generation, result});
    return result;
}

}  // namespace glimmet
