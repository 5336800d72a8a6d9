/*
 * Works out which names in the root folder belong to which thoughts. forEachOwnedName derives the
 * names and feeds both the set of registerThoughtFiles and the per-entry ranks of ownerRanks,
 * while registerCaptureNames yields the part that needs no sidecar read. Where narration names
 * can't be learned, a prefix is collected instead, in the form startsWithAny matches.
 */
#include "store/ThoughtFiles.h"

#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/SharedWork.h"
#include "store/SidecarVoices.h"

#include <algorithm>

namespace glimmet::thoughtFiles {

namespace {

// Thoughts are shared out among a walk's threads in pieces this large, from this many on.
constexpr size_t kSharedThoughts = 256;
constexpr size_t kThoughtsAtOnce = 64;

}  // namespace

void registerCaptureNames(const Thought& thought, QSet<QString>& names) {
    for (const QString& entry : thought.files) {
        const auto name = bareFileName(entry);
        // An entry with no bare form owns nothing, so its derived names are skipped too.
        if (!name) continue;
        names.insert(*name);
        if (const auto sidecar = captureNames::sidecarName(*name)) names.insert(*sidecar);
        if (const auto movie = captureNames::stillFrameMovieName(*name)) names.insert(*movie);
        if (const auto aside = captureNames::unreadableSidecarName(*name)) names.insert(*aside);
    }
    for (const QString& memo : thought.voice)
        if (const auto name = bareFileName(memo)) names.insert(*name);
}

void forEachOwnedName(const FolderListing& root, const Thought& thought,
                      const std::function<void(const QString&)>& owned, QStringList* unreadTakePrefixes) {
    for (const QString& entry : thought.files) {
        const auto name = bareFileName(entry);
        if (!name) continue;
        // Names are reported whether or not the listing has them, and one may come twice, for
        // instance a take that is also among the thought's memos; `owned` has to cope with both.
        owned(*name);
        const auto sidecar = captureNames::sidecarName(*name);
        if (sidecar) owned(*sidecar);
        if (const auto movie = captureNames::stillFrameMovieName(*name)) owned(*movie);
        const auto aside = captureNames::unreadableSidecarName(*name);
        if (aside) owned(*aside);
        // While a sidecar set aside unread is there, the takes it may name are unknown too.
        if (unreadTakePrefixes && aside && root.find(*aside))
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        // A capture that can have no sidecar has none.
        const auto voices = sidecar ? sidecarVoices::ofSidecar(root, *sidecar, root.find(*sidecar)) : QStringList{};
        // An empty list means there is no narration to report; no list at all means the sidecar's
        // takes are unknown.
        if (voices) {
            for (const QString& file : *voices)
                if (const auto take = bareFileName(file)) owned(*take);
        } else if (unreadTakePrefixes) {
            unreadTakePrefixes->append(captureNames::baseName(*name) + QStringLiteral("-voice-"));
        }
    }
    for (const QString& memo : thought.voice)
        if (const auto name = bareFileName(memo)) owned(*name);
}

void registerThoughtFiles(const FolderListing& root, const Thought& thought, QSet<QString>& names,
                          QStringList* unreadTakePrefixes) {
    forEachOwnedName(
        root, thought, [&names](const QString& name) { names.insert(name); }, unreadTakePrefixes);
}

std::vector<quint8> ownerRanks(const FolderListing& root, const QList<Thought>& thoughts,
                               const std::function<quint8(const Thought&)>& rank, quint8 unowned,
                               QStringList* unreadTakePrefixes) {
    const size_t count = size_t(root.entries().size());
    // Each thread marks ranks of its own; they are joined after.
    const size_t workers = size_t(walkHelpers()) + 1;
    // Worker numbers index both vectors unchecked, so they must stay below `workers`.
    std::vector<std::vector<quint8>> marks(workers);
    std::vector<QStringList> prefixes(workers);
    shareWork(size_t(thoughts.size()), kThoughtsAtOnce, kSharedThoughts, walkHelpers(),
              [&](size_t begin, size_t end, int worker) {
                  std::vector<quint8>& mine = marks[size_t(worker)];
                  // Filled on a worker's first piece; one that gets no work stays empty and adds
                  // nothing to the join.
                  if (mine.empty()) mine.assign(count, unowned);
                  for (size_t i = begin; i < end; ++i) {
                      const Thought& thought = thoughts.at(qsizetype(i));
                      // `rank` is called from several threads at once, so it must not change
                      // shared state without a lock.
                      const quint8 its = rank(thought);
                      forEachOwnedName(
                          root, thought,
                          [&](const QString& name) {
                              // Names absent from the listing are dropped. Since the minimum
                              // starts at `unowned`, that value must be above every real rank:
                              // with 3 as unowned, owners ranked 2 and 1 leave 1, but a lone owner
                              // ranked 5 would leave 3.
                              if (const auto at = root.indexOf(name))
                                  mine[size_t(*at)] = std::min(mine[size_t(*at)], its);
                          },
                          unreadTakePrefixes ? &prefixes[size_t(worker)] : nullptr);
                  }
              });
    std::vector<quint8> ranks(count, unowned);
    // Taking the minimum again makes the ranks independent of how the thoughts were split among
    // threads.
    for (const std::vector<quint8>& mine : marks)
        for (size_t i = 0; i < mine.size(); ++i) ranks[i] = std::min(ranks[i], mine[i]);
    // These come grouped by worker, not in list order, and may repeat.
    if (unreadTakePrefixes)
        for (const QStringList& found : prefixes) unreadTakePrefixes->append(found);
    return ranks;
}

bool startsWithAny(const QString& name, const QStringList& prefixes) {
    // Case-sensitive; no prefixes match nothing, but an empty prefix would match every name.
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix)) return true;
    return false;
}

}  // namespace glimmet::thoughtFiles
