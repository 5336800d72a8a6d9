#include "gallery/Thumbnail.h"

#include "gallery/ThumbnailCache.h"
#include "kit/Animation.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetIcon.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kGlyphSize = 18;
constexpr double kFadeSeconds = 0.12;
constexpr int kLoadThreads = 2;

// The secondary label colour on the island's dark glass.
QColor secondaryColor() { return QColor(255, 255, 255, 140); }

QMutex& watcherLock() {
    static QMutex lock;
    return lock;
}

std::function<void(const QString&)>& loadWatcher() {
    static std::function<void(const QString&)> watcher;
    return watcher;
}

// The picture as it lands on `target` device pixels, filled (cropped by the caller's clip) or fitted,
// so painting it is a copy.
QRectF placement(QSizeF picture, const QRectF& target, bool fill) {
    if (picture.isEmpty()) return target;
    const qreal sx = target.width() / picture.width();
    const qreal sy = target.height() / picture.height();
    const qreal scale = fill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = picture * scale;
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

QThreadPool& Thumbnail::pool() {
    static QThreadPool pool;
    static const bool configured = [] {
        pool.setMaxThreadCount(kLoadThreads);
        pool.setObjectName(QStringLiteral("Thumbnails"));
        return true;
    }();
    Q_UNUSED(configured);
    return pool;
}

void Thumbnail::setLoadWatcher(std::function<void(const QString&)> watcher) {
    QMutexLocker locker(&watcherLock());
    loadWatcher() = std::move(watcher);
}

Thumbnail::Thumbnail(const QString& path, bool fill, QWidget* parent) : QWidget(parent), m_path(path), m_fill(fill) {
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&m_fade, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

Thumbnail::~Thumbnail() { dropLoad(); }

void Thumbnail::setPath(const QString& path) {
    if (path == m_path) return;
    dropLoad();
    m_path = path;
    m_settled = false;
    update();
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

void Thumbnail::dropLoad() {
    if (!m_loading) return;
    m_cancel.cancel();
    m_loading = false;
    ++m_generation;
}

void Thumbnail::startLoad() {
    m_settled = true;
    m_failed = false;
    m_cancel = CancelToken::make();
    m_loading = true;
    const quint64 generation = ++m_generation;
    QPointer<Thumbnail> self(this);
    pool().start([self, generation, path = m_path, cancel = m_cancel] {
        // The view went or moved on before this load's turn.
        if (cancel.isCancelled()) return;
        {
            QMutexLocker locker(&watcherLock());
            if (loadWatcher()) loadWatcher()(path);
        }
        std::optional<QImage> image = load(path, cancel);
        if (cancel.isCancelled()) return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, image = std::move(image)]() mutable {
                if (self) self->finishLoad(generation, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void Thumbnail::finishLoad(quint64 generation, std::optional<QImage> image) {
    if (!m_loading || generation != m_generation) return;
    m_loading = false;
    if (image) ThumbnailCache::shared().insert(m_path, *image);
    m_previous = m_image;
    m_image = std::move(image);
    m_failed = !m_image;
    m_fade.set(0);
    m_fade.animateTo(1, Animation::easeOut(kFadeSeconds));
    update();
    emit shown();
}

void Thumbnail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Off screen nothing loads; coming back looks the path up again.
    if (m_loading) {
        dropLoad();
        m_settled = false;
    }
}

void Thumbnail::paintEvent(QPaintEvent*) {
    if (!m_settled) {
        if (std::optional<QImage> cached = ThumbnailCache::shared().find(m_path)) {
            m_settled = true;
            m_image = std::move(cached);
            m_previous.reset();
            m_failed = false;
            m_fade.set(1);
            emit shown();
        } else {
            startLoad();
        }
    }

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF bounds = rect();
    if (m_cornerRadius > 0) painter.setClipPath(continuousRoundedRectPath(bounds, m_cornerRadius));
    painter.fillRect(bounds, QColor::fromRgbF(0, 0, 0, 0.36f));

    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    const auto drawPicture = [&](const QImage& picture, qreal opacity) {
        if (opacity <= 0) return;
        painter.setOpacity(opacity);
        painter.drawImage(placement(picture.size(), bounds, m_fill), picture);
        painter.setOpacity(1);
    };
    if (m_previous && fade < 1) drawPicture(*m_previous, 1);
    if (m_image) {
        drawPicture(*m_image, fade);
    } else if (m_failed) {
        painter.setOpacity(fade);
        const QRectF glyph(bounds.center() - QPointF(kGlyphSize / 2, kGlyphSize / 2), QSizeF(kGlyphSize, kGlyphSize));
        GlimmetIcon::paint(painter, glyph, GlimmetGlyph::photoMissing, secondaryColor());
    }
}

}  // namespace glimmet
