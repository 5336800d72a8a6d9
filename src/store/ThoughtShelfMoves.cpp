// Filing captures into thoughts, moves between buckets with their one level of undo, and edits.
#include "store/ThoughtShelf.h"

#include <algorithm>
#include <utility>

namespace glimmet {

namespace {

void applyMove(Thought& t, ThoughtBucket to, Date now) {
    t.previousBucket = t.bucket;
    t.bucket = to;
    t.trashedAt.reset();
    if (to == ThoughtBucket::shared) t.sharedAt = now;
    if (to == ThoughtBucket::trash) t.trashedAt = now;
}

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

QUuid ThoughtShelf::add(const QString& fileURL, const std::optional<QUuid>& to, ThoughtBucket bucket) {
    const QString name = fileURL.section(u'/', -1);
    QList<Thought> thoughts = m_thoughts;
    for (Thought& t : thoughts) {
        if (!to || t.id != *to) continue;
        if (t.bucket != ThoughtBucket::draft && t.bucket != ThoughtBucket::shelf) continue;
        t.files.append(name);
        t.revision = QUuid::createUuid();
        const QUuid id = t.id;
        setThoughts(std::move(thoughts));
        persist();
        return id;
    }
    Thought fresh;
    fresh.created = now();
    fresh.files = {name};
    fresh.bucket = bucket;
    const QUuid id = fresh.id;
    thoughts.prepend(std::move(fresh));
    setThoughts(std::move(thoughts));
    persist();
    return id;
}

void ThoughtShelf::move(const QSet<QUuid>& ids, ThoughtBucket to, Date now) {
    commitPendingTrash();
    QList<Thought> thoughts = m_thoughts;
    for (Thought& t : thoughts) {
        t.previousBucket.reset();
        if (ids.contains(t.id) && t.bucket != to) applyMove(t, to, now);
    }
    setThoughts(std::move(thoughts));
    persist();
}

void ThoughtShelf::undo() {
    if (!m_pendingTrash.isEmpty()) {
        m_trashTimer.stop();
        QList<PendingTrash> pending = m_pendingTrash;
        std::stable_sort(pending.begin(), pending.end(),
                         [](const PendingTrash& a, const PendingTrash& b) { return a.index < b.index; });
        QList<Thought> thoughts = m_thoughts;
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
    const bool moved = std::any_of(m_thoughts.begin(), m_thoughts.end(),
                                   [](const Thought& t) { return t.previousBucket.has_value(); });
    return moved || !m_pendingTrash.isEmpty();
}

void ThoughtShelf::editNote(const QUuid& id, const QString& note) {
    const auto index = m_indexByID.constFind(id);
    if (index == m_indexByID.constEnd() || *index < 0 || *index >= m_thoughts.size()) return;
    if (m_thoughts.at(*index).note == note) return;
    QList<Thought> thoughts = m_thoughts;
    thoughts[*index].note = note;
    thoughts[*index].revision = QUuid::createUuid();
    setThoughts(std::move(thoughts));
    scheduleDebouncedPersist();
}

void ThoughtShelf::edit(const QUuid& id, const std::function<void(Thought&)>& change) {
    const auto index = m_indexByID.constFind(id);
    if (index == m_indexByID.constEnd() || *index < 0 || *index >= m_thoughts.size()) return;
    const qsizetype at = *index;
    QList<Thought> thoughts = m_thoughts;
    if (change) change(thoughts[at]);
    thoughts[at].revision = QUuid::createUuid();
    setThoughts(std::move(thoughts));
    persist();
}

}  // namespace glimmet
