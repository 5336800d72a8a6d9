#include "store/ListUnsharing.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

namespace glimmet {

namespace {

// A short list copies in less than its hand-off costs.
constexpr qsizetype kWorthCopying = 2000;

QThreadPool* copyingThread() {
    // Never destroyed, as the store's other pools: a copy under way at exit is not waited for.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

struct Copy {
    QList<Thought> shared;
    QList<Thought> own;
};

}  // namespace

void unshareOffThread(QObject* owner, QList<Thought>& list) {
    if (list.size() < kWorthCopying || list.isDetached()) return;
    // Holding the shared list keeps its storage from being reused by another list at the same address.
    auto copy = std::make_shared<Copy>(Copy{list, {}});
    auto* watcher = new QFutureWatcher<void>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, copy, &list] {
        watcher->deleteLater();
        if (list.constData() == copy->shared.constData() && list.size() == copy->shared.size()) list.swap(copy->own);
        // Whichever of the two is the last hold on its storage is freed off this thread.
        copyingThread()->start([dropped = std::move(*copy)] {});
    });
    watcher->setFuture(QtConcurrent::run(copyingThread(), [copy] {
        QList<Thought> own;
        own.reserve(copy->shared.size());
        for (const Thought& thought : std::as_const(copy->shared)) own.append(thought);
        copy->own = std::move(own);
    }));
}

void waitForUnsharing() { copyingThread()->waitForDone(); }

}  // namespace glimmet
