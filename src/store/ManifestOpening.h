#pragma once

#include "platform/Date.h"
#include "store/Thought.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace glimmet {

// Where each thought stands in the list and how many each bucket holds.
struct ThoughtIndex {
    // Positions counted from the end of the list, so a thought put on top moves none of the others.
    QHash<QUuid, qsizetype> byID;
    int shelf = 0;
    int shared = 0;
    int trash = 0;

    // When two thoughts share an id, the later position wins.
    static ThoughtIndex of(const QList<Thought>& thoughts);
};

// Reads, decodes and indexes "Shelf.json" on a thread of its own, so opening a large store costs the
// main thread nothing but the hand-over. Whoever needs the result before it is ready waits for it, or
// reads it on its own thread when no other thread has begun.
class ManifestOpening {
public:
    enum class Start { now, whenTaken };
    struct Opened {
        enum class Status { missing, read, unreadable };
        Status status = Status::missing;
        QList<Thought> thoughts;
        ThoughtIndex index;
    };

    // `ready` runs on the context's thread once the result waits to be taken. The context owns the
    // opening, so it outlives the thread.
    ManifestOpening(QString path, qint64 limit, Date now, Start start, QObject* context, std::function<void()> ready);
    ManifestOpening(const ManifestOpening&) = delete;
    ManifestOpening& operator=(const ManifestOpening&) = delete;
    // Waits for a read under way.
    ~ManifestOpening();

    // The result, once; blocks until it is there.
    Opened take();

    // The whole open on the calling thread.
    static Opened open(const QString& path, qint64 limit, Date now);

private:
    enum class State { waiting, reading, done };
    void read(bool announce);

    const QString m_path;
    const qint64 m_limit;
    const Date m_now;
    QObject* const m_context;
    std::function<void()> m_ready;

    std::mutex m_mutex;
    std::condition_variable m_done;
    State m_state = State::waiting;
    std::optional<Opened> m_result;
    std::thread m_thread;
};

}  // namespace glimmet
