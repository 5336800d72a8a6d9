// Filing captures into thoughts, moves between buckets with their one level of undo, and edits.
#include "store/ThoughtShelf.h"

#include <algorithm>
#include <utility>

namespace glimmet {

namespace {

// Remembers one earlier bucket, overwriting what was there. sharedAt survives a move to the trash:
// shared at 100 and trashed at 500 keeps both times, and undo then returns it to shared with 100,
// from which retention goes on counting.
void applyMove(Thought& t, ThoughtBucket to, Date now) {
    t.previousBucket = t.bucket;
    t.bucket = to;
    t.trashedAt.reset();
    if (to == ThoughtBucket::shared) t.sharedAt = now;
    if (to == ThoughtBucket::trash) t.trashedAt = now;
}

// The caller must have checked that previousBucket is set, as it is dereferenced without a test.
void applyUndo(Thought& t) {
    const ThoughtBucket previous = *t.previousBucket;
    t.previousBucket.reset();
    switch (previous) {
        case ThoughtBucket::draft:
        case ThoughtBucket::shelf:
            // A draft that was moved comes back to the shelf, never into the drafts.
            t.bucket = ThoughtBucket::shelf;
            t.sharedAt.reset();
            t.trashedAt.reset();
            break;
        case ThoughtBucket::shared:
            t.bucket = ThoughtBucket::shared;
            t.trashedAt.reset();
            break;
        case ThoughtBucket::trash:
            t.bucket = ThoughtBucket::trash;
            t.sharedAt.reset();
            break;
    }
}

}  // namespace

// Appends to the given thought only while that is a draft or on the shelf, and then the bucket
// argument plays no part. Otherwise the capture starts a new thought in that bucket. The returned
// id is that of the thought which received the file.
QUuid ThoughtShelf::add(const QString& fileURL, const std::optional<QUuid>& to, ThoughtBucket bucket) {
    ensureOpen();
    const QString name = fileURL.section(u'/', -1);
    if (const auto at = positionOf(to)) {
        const ThoughtBucket target = m_thoughts.at(*at).bucket;
        if (target == ThoughtBucket::draft || target == ThoughtBucket::shelf) {
            changeInPlace(*at, [&](Thought& t) { t.files.append(name); });
            persist();
            return *to;
        }
    }
    Thought fresh;
    fresh.created = now();
    fresh.files = {name};
    fresh.bucket = bucket;
    // Read before the thought is moved away in the next step.
    const QUuid id = fresh.id;
    insertAtTop(std::move(fresh));
    persist();
    return id;
}

void ThoughtShelf::move(const QSet<QUuid>& ids, ThoughtBucket to, Date now) {
    ensureOpen();
    // undo prefers pending deletions to moves, so an open window is closed here to make this move
    // the next thing undone.
    commitPendingTrash();
    QList<Thought> thoughts = m_thoughts;
    for (Thought& t : thoughts) {
        // Cleared on every thought, not just the moved ones, so undo takes back the latest move
        // alone. If A was moved before and B is moved now, A stays where it is.
        t.previousBucket.reset();
        if (ids.contains(t.id) && t.bucket != to) applyMove(t, to, now);
    }
    setThoughts(std::move(thoughts));
    persist();
}

// Takes back a pending deletion first and leaves earlier moves alone, so a second call can then
// undo the move.
void ThoughtShelf::undo() {
    ensureOpen();
    if (!m_pendingTrash.isEmpty()) {
        m_trashTimer.stop();
        QList<PendingTrash> pending = m_pendingTrash;
        // Each index assumes that the thoughts before it are back. With A D left and B, C pending
        // at 1 and 2, ascending order gives A B D, then A B C D; descending order would end as A B
        // D C.
        std::stable_sort(pending.begin(), pending.end(),
                         [](const PendingTrash& a, const PendingTrash& b) { return a.index < b.index; });
        QList<Thought> thoughts = m_thoughts;
        // The list may have become shorter since the deletion, for example through a purge, so an
        // index past the end is cut to the end.
        for (PendingTrash& p : pending) thoughts.insert(std::min(p.index, thoughts.size()), std::move(p.thought));
        setPendingTrash({});
        setThoughts(std::move(thoughts));
        persist();
        return;
    }
    QList<Thought> thoughts = m_thoughts;
    for (Thought& t : thoughts)
        if (t.previousBucket) applyUndo(t);
    setThoughts(std::move(thoughts));
    persist();
}

bool ThoughtShelf::canUndo() const {
    // Nothing to take back until the list is in; canUndoChanged follows it.
    if (!isOpen()) return false;
    // The answer is kept until something resets it, which spares a scan of the list on each call.
    if (!m_anyMoved) {
        m_anyMoved = std::any_of(m_thoughts.begin(), m_thoughts.end(),
                                 [](const Thought& t) { return t.previousBucket.has_value(); });
    }
    return *m_anyMoved || !m_pendingTrash.isEmpty();
}

void ThoughtShelf::editNote(const QUuid& id, const QString& note) {
    ensureOpen();
    const auto at = positionOf(id);
    // An unchanged note ends here, without a new revision, a signal or a scheduled write.
    if (!at || m_thoughts.at(*at).note == note) return;
    changeInPlace(*at, [&](Thought& t) { t.note = note; });
    scheduleDebouncedPersist();
}

void ThoughtShelf::edit(const QUuid& id, const std::function<void(Thought&)>& change) {
    ensureOpen();
    const auto at = positionOf(id);
    if (!at) return;
    changeInPlace(*at, change);
    persist();
}

// One thought changes where it stands: the list is copied only while a manifest write still shares
// it, and the indexes are rebuilt only when the id or the bucket moved.
void ThoughtShelf::changeInPlace(qsizetype at, const std::function<void(Thought&)>& change) {
    // The reference is held across the callback, so the callback must not add or remove thoughts.
    // The position must be valid.
    Thought& thought = m_thoughts[at];
    const QUuid id = thought.id;
    const ThoughtBucket bucket = thought.bucket;
    const QStringList files = thought.files;
    const QStringList voice = thought.voice;
    const bool wasMoved = thought.previousBucket.has_value();
    if (change) change(thought);
    // Reset rather than set, because one thought losing its earlier bucket does not tell whether
    // others still have one.
    if (thought.previousBucket.has_value() != wasMoved) m_anyMoved.reset();
    // Renewed after the callback, so that every change ends with a fresh revision whatever the
    // callback did to it.
    thought.revision = QUuid::createUuid();
    if (thought.id != id || thought.bucket != bucket) rebuildIndexes();
    if (thought.files != files || thought.voice != voice) protectFromRunningSweeps();
    emit thoughtsChanged();
}

// A new thought goes on top without a rebuild: the index counts from the end of the list.
void ThoughtShelf::insertAtTop(Thought thought) {
    const QUuid id = thought.id;
    const ThoughtBucket bucket = thought.bucket;
    if (thought.previousBucket) m_anyMoved = true;
    m_thoughts.prepend(std::move(thought));
    // With three thoughts present the new one gets 3, while the others keep 0 to 2 although their
    // positions in the list shift by one.
    m_indexByID.insert(id, m_thoughts.size() - 1);
    switch (bucket) {
        case ThoughtBucket::shelf: setCount(m_shelfCount, m_shelfCount + 1, &ThoughtShelf::shelfCountChanged); break;
        case ThoughtBucket::shared:
            setCount(m_sharedCount, m_sharedCount + 1, &ThoughtShelf::sharedCountChanged);
            break;
        case ThoughtBucket::trash: setCount(m_trashCount, m_trashCount + 1, &ThoughtShelf::trashCountChanged); break;
        case ThoughtBucket::draft: break;
    }
    protectFromRunningSweeps();
    emit thoughtsChanged();
}

}  // namespace glimmet
