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
    // With no thread free (the pool busy or stuck) the painting is done here rather than waited for.
    if (!pool->tryStart([&paint, done] {
            paint();
            done->release();
        })) {
        paint();
        return;
    }
    done->acquire();
}

}  // namespace glimmet
