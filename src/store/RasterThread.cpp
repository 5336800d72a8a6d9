#include "store/RasterThread.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <memory>

namespace glimmet {

void paintOnRasterThread(const std::function<void()>& paint) {
    QThreadPool* pool = QThreadPool::globalInstance();
    if (!pool || pool->contains(QThread::currentThread())) {
        paint();
        return;
    }
    // Shared: the pool thread may still be inside release() as this one returns.
    const auto done = std::make_shared<QSemaphore>();
    // The priority the engine gives its own batches.
    pool->start(
        [&paint, done] {
            paint();
            done->release();
        },
        1);
    done->acquire();
}

}  // namespace glimmet
