/*
 * Puts a ThumbnailPicture into a widget, and provides the thread pool and watch hook for picture
 * loads. Painting and hiding are passed on to the picture, whose changes come back as repaints.
 * Fill and corner radius live in the widget and are handed over at each paint, so changing them
 * needs only an update.
 */
#include "gallery/Thumbnail.h"

#include <QMutex>
#include <QPainter>
#include <QThreadPool>

namespace glimmet {

namespace {

constexpr int kLoadThreads = 2;

QMutex& watcherLock() {
    static QMutex lock;
    return lock;
}

std::function<void(const QString&)>& loadWatcher() {
    static std::function<void(const QString&)> watcher;
    return watcher;
}

}  // namespace

QThreadPool& Thumbnail::pool() {
    // Never destroyed, so never waited for at exit: a load still running then is left behind.
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(kLoadThreads);
        p->setObjectName(QStringLiteral("Thumbnails"));
        return p;
    }();
    return *pool;
}

void Thumbnail::setLoadWatcher(std::function<void(const QString&)> watcher) {
    QMutexLocker locker(&watcherLock());
    loadWatcher() = std::move(watcher);
}

// The watcher runs with the lock held, so calls from the two loading threads come one at a time,
// and setLoadWatcher() waits for a running call. The watcher must not call setLoadWatcher()
// itself: the mutex is not recursive.
void Thumbnail::watchLoad(const QString& path) {
    QMutexLocker locker(&watcherLock());
    if (loadWatcher()) loadWatcher()(path);
}

Thumbnail::Thumbnail(const QString& path, bool fill, QWidget* parent) : QWidget(parent), m_fill(fill), m_picture(path) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_picture, &ThumbnailPicture::changed, this, qOverload<>(&QWidget::update));
    connect(&m_picture, &ThumbnailPicture::shown, this, &Thumbnail::shown);
}

void Thumbnail::setFill(bool fill) {
    if (fill == m_fill) return;
    m_fill = fill;
    update();
}

void Thumbnail::setCornerRadius(qreal radius) {
    if (radius == m_cornerRadius) return;
    m_cornerRadius = radius;
    update();
}

void Thumbnail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_picture.hidden();
}

void Thumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_picture.paint(painter, rect(), m_fill, m_cornerRadius);
}

}  // namespace glimmet
