#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <utility>

namespace glimmet {

// The pool of the app's blocking jobs (file reads, decodes, keychain look-ups). Qt waits for its global
// pool when the application object goes, so one job that never returns (a read from a hung disk) would
// hold up every quit; this pool is never destroyed and never waited for, and a job still running at quit
// is left behind.
QThreadPool* backgroundTasks();

// Runs blocking work on a pool thread and its result back on the main thread, where `apply` checks
// for itself whether its receiver still exists. Work of a higher `priority` leaves the queue first.
template <typename Work, typename Apply>
void runInBackground(Work work, Apply apply, int priority = 0) {
    backgroundTasks()->start(
        [work = std::move(work), apply = std::move(apply)]() mutable {
            auto result = work();
            // Left behind at quit: nobody is there to hear of it.
            QCoreApplication* application = QCoreApplication::instance();
            if (!application) return;
            QMetaObject::invokeMethod(
                application,
                [apply = std::move(apply), result = std::move(result)]() mutable { apply(std::move(result)); },
                Qt::QueuedConnection);
        },
        priority);
}

}  // namespace glimmet
