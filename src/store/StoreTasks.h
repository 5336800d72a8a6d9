#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace glimmet {

// The pool of the store's detached tasks: sweeps and measurements at low priority, off the main thread.
QThreadPool* storeUtilityTasks();

// Runs `work` on the pool and hands its value to `done` on the receiver's thread by a queued call.
// When the receiver is gone by then, `done` is dropped; the work itself always runs to the end.
template <typename Work, typename Done>
void runDetached(QObject* receiver, Work work, Done done) {
    using Value = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Value>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, receiver, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(storeUtilityTasks(), std::move(work)));
}

}  // namespace glimmet
