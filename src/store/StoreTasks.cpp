#include "store/StoreTasks.h"

#include <QThread>

namespace glimmet {

QThreadPool* storeUtilityTasks() {
    static QThreadPool* const pool = [] {
        // Never destroyed: a task still running at exit must not be waited for by a static destructor
        // that runs after Qt is gone.
        auto* p = new QThreadPool;
        p->setThreadPriority(QThread::LowPriority);
        p->setMaxThreadCount(2);
        return p;
    }();
    return pool;
}

}  // namespace glimmet
