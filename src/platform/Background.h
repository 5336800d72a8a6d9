#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <utility>

namespace glimmet {

// Runs blocking work on a pool thread and its result back on the main thread, where `apply` checks
// for itself whether its receiver still exists.
template <typename Work, typename Apply>
void runInBackground(Work work, Apply apply) {
    QThreadPool::globalInstance()->start([work = std::move(work), apply = std::move(apply)]() mutable {
        auto result = work();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [apply = std::move(apply), result = std::move(result)]() mutable { apply(std::move(result)); },
            Qt::QueuedConnection);
    });
}

}  // namespace glimmet
