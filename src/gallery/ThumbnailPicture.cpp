/*
 * Paints one file's thumbnail and fetches it on demand: painting an unsettled path tries the
 * cache, and a miss sends the decoding to a pool thread. The result comes back as a queued call on
 * the application's thread, where it is cached, becomes the current picture and fades in over the
 * one before. A cancel token stops work that is no longer wanted, and a generation number rejects
 * a result that was already on its way.
 */
#include "gallery/ThumbnailPicture.h"

#include "gallery/Thumbnail.h"
#include "gallery/ThumbnailCache.h"
#include "kit/Animation.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace glimmet {

namespace {

constexpr qreal kGlyphSize = 18;
constexpr double kFadeSeconds = 0.12;

// Scales by the larger ratio to fill or the smaller to fit, centred on the target. A 200×100
// picture in a 100×100 target has ratios 0.5 and 1: filling gives 200×100 with 50 cut off at each
// side by the clip in `paint`, fitting gives 100×50.
QRectF placement(QSizeF picture, const QRectF& target, bool fill) {
    if (picture.isEmpty()) return target;
    const qreal sx = target.width() / picture.width();
    const qreal sy = target.height() / picture.height();
    const qreal scale = fill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = picture * scale;
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

}  // namespace

ThumbnailPicture::ThumbnailPicture(const QString& path, QObject* parent) : QObject(parent), m_path(path) {
    connect(&m_fade, &AnimatedValue::valueChanged, this, &ThumbnailPicture::changed);
}

ThumbnailPicture::~ThumbnailPicture() { dropLoad(); }

void ThumbnailPicture::setPath(const QString& path) {
    if (path == m_path) return;
    // Dropped before the path changes, because `finishLoad` caches under the current `m_path` and
    // a late result would land under the wrong file.
    dropLoad();
    m_path = path;
    m_settled = false;
    emit changed();
}

void ThumbnailPicture::hidden() {
    // With no load running the path stays settled, so a picture or failure already reached is kept
    // for the next paint.
    if (!m_loading) return;
    dropLoad();
    m_settled = false;
}

void ThumbnailPicture::dropLoad() {
    if (!m_loading) return;
    m_cancel.cancel();
    m_loading = false;
    // Cancelling cannot recall a result already queued to the main thread; the new number makes
    // `finishLoad` ignore it.
    ++m_generation;
}

void ThumbnailPicture::startLoad() {
    // Settled from the start of the load, not its end, so repaints in the meantime do not start
    // another. A failed load stays settled too and is not retried on each paint.
    m_settled = true;
    m_failed = false;
    m_cancel = CancelToken::make();
    m_loading = true;
    const quint64 generation = ++m_generation;
    QPointer<ThumbnailPicture> self(this);
    Thumbnail::pool().start([self, generation, path = m_path, cancel = m_cancel] {
        // The view went or moved on before this load's turn.
        if (cancel.isCancelled()) return;
        Thumbnail::watchLoad(path);
        std::optional<QImage> image = Thumbnail::load(path, cancel);
        if (cancel.isCancelled()) return;
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) return;
        QMetaObject::invokeMethod(
            app,
            [self, generation, image = std::move(image)]() mutable {
                // The guarded pointer is null if the picture was destroyed while the call waited
                // in the queue.
                if (self) self->finishLoad(generation, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void ThumbnailPicture::finishLoad(quint64 generation, std::optional<QImage> image) {
    if (!m_loading || generation != m_generation) return;
    m_loading = false;
    if (image) ThumbnailCache::shared().insert(m_path, *image);
    m_previous = m_image;
    m_image = std::move(image);
    m_failed = !m_image;
    // The fade normally rests at 1, where `animateTo(1)` would do nothing, so it goes back to 0
    // first.
    m_fade.set(0);
    m_fade.animateTo(1, Animation::easeOut(kFadeSeconds));
    emit changed();
    emit shown();
}

void ThumbnailPicture::paint(QPainter& painter, const QRectF& rect, bool fill, qreal cornerRadius) {
    if (!m_settled) {
        if (std::optional<QImage> cached = ThumbnailCache::shared().find(m_path)) {
            m_settled = true;
            m_image = std::move(cached);
            m_previous.reset();
            m_failed = false;
            // A cached picture appears at full strength, without a fade.
            m_fade.set(1);
            emit shown();
        } else {
            startLoad();
        }
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius > 0)
        painter.setClipPath(continuousRoundedRectPath(rect, cornerRadius), Qt::IntersectClip);
    else
        painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, QColor::fromRgbF(0, 0, 0, 0.36f));

    // The opacities below multiply the painter's own, so a view that is itself half faded stays
    // so: 0.5 with a fade of 0.4 paints at 0.2.
    const qreal base = painter.opacity();
    const double fade = std::clamp(m_fade.value(), 0.0, 1.0);
    const auto drawPicture = [&](const QImage& picture, qreal opacity) {
        if (opacity <= 0) return;
        painter.setOpacity(base * opacity);
        painter.drawImage(placement(picture.size(), rect, fill), picture);
    };
    // The old picture stays opaque underneath while the new one or the glyph fades in above it,
    // and is skipped once the fade is complete.
    if (m_previous && fade < 1) drawPicture(*m_previous, 1);
    if (m_image) {
        drawPicture(*m_image, fade);
    } else if (m_failed) {
        painter.setOpacity(base * fade);
        const QRectF glyph(rect.center() - QPointF(kGlyphSize / 2, kGlyphSize / 2), QSizeF(kGlyphSize, kGlyphSize));
        GlimmetIcon::paint(painter, glyph, GlimmetGlyph::photoMissing, GlimmetColor::secondaryLabel());
    }
    painter.restore();
}

}  // namespace glimmet
