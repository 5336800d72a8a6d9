/*
 * Creates one process-wide thread pool on first use; static initialisation keeps concurrent first
 * calls apart.
 */
#include "platform/Background.h"

namespace glimmet {

QThreadPool* backgroundTasks() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setObjectName(QStringLiteral("Background"));
        return p;
    }();
    return pool;
}

}  // namespace glimmet
