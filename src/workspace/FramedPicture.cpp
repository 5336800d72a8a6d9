/*
 * Fits a still or a flat placeholder into the widget and stacks child widgets over it. Painting,
 * overlay placement and the border layer all take their rectangle from pictureRect(). A new aspect
 * or widget size runs placeOverlays(), which gives the border layer the whole widget and the
 * overlays the picture's area. The border layer keeps no copy of rectangle or border but reads
 * both from its frame when it paints.
 */
#include "workspace/FramedPicture.h"

#include "editing/PanelFrame.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace glimmet {

namespace {

// The border goes over the overlays, so it is a layer of its own that takes no pointer input.
class BorderLayer final : public QWidget {
public:
    explicit BorderLayer(FramedPicture* frame) : QWidget(frame), m_frame(frame) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QRectF picture = m_frame->pictureRect();
        if (picture.isEmpty()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PreviewBorder& border = m_frame->border();
        PanelFrame::paintBorder(painter, picture, border.color, border.width);
    }

private:
    FramedPicture* m_frame;
};

}  // namespace

FramedPicture::FramedPicture(QWidget* parent) : QWidget(parent), m_borderLayer(new BorderLayer(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void FramedPicture::setPicture(const QImage& picture) {
    // A replacement of equal size keeps the aspect, so the overlays can stay put. After a
    // placeholder they are laid out again, since its aspect may have differed.
    const bool moved = picture.size() != m_picture.size() || m_picture.isNull();
    m_picture = picture;
    m_aspect = picture.size();
    if (moved) placeOverlays();
    update();
}

void FramedPicture::setPlaceholder(const QSizeF& aspect) {
    m_picture = QImage();
    m_aspect = aspect;
    placeOverlays();
    update();
}

void FramedPicture::setBorder(const PreviewBorder& border) {
    if (border == m_border) return;
    m_border = border;
    m_borderLayer->update();
}

QRectF FramedPicture::pictureRect() const {
    // Room for the shadow below, as the live picture leaves it, so a capture opens where its frame was.
    const QRectF room = QRectF(rect()).adjusted(kSidePadding, 0, -kSidePadding, -PanelFrame::kShadowY);
    // Written as !(x > 0) so that NaN is refused too. The empty result makes both paint handlers
    // draw nothing, as before the first picture, when m_aspect is still invalid.
    if (room.isEmpty() || !(m_aspect.width() > 0) || !(m_aspect.height() > 0)) return {};
    return PanelFrame::aspectFit(room, m_aspect);
}

void FramedPicture::addOverlay(QWidget* overlay, bool bottom) {
    overlay->setParent(this);
    m_overlays.removeAll(nullptr);
    // The list runs from bottom to top. Deleted overlays were dropped just above, so first() is a
    // live sibling to go under.
    if (bottom && !m_overlays.isEmpty()) overlay->stackUnder(m_overlays.first());
    m_overlays.insert(bottom ? 0 : m_overlays.size(), overlay);
    m_borderLayer->raise();
    placeOverlays();
    // setParent() hides a widget, so it has to be shown again.
    overlay->show();
}

void FramedPicture::resizeEvent(QResizeEvent*) { placeOverlays(); }

void FramedPicture::placeOverlays() {
    m_borderLayer->setGeometry(rect());
    const QRectF picture = pictureRect();
    // Rounds outwards to whole pixels: a picture at x 16.5 gives an area at 16, and the mask path
    // starts at 0.5 inside the overlay.
    const QRect area = picture.toAlignedRect();
    // Marks near a corner stay inside the rounded picture.
    const QRegion corners(
        continuousRoundedRectPath(QRectF(picture.topLeft() - area.topLeft(), picture.size()), PanelFrame::kRadius)
            .toFillPolygon()
            .toPolygon());
    for (const QPointer<QWidget>& overlay : std::as_const(m_overlays)) {
        if (!overlay) continue;
        overlay->setGeometry(area);
        overlay->setMask(corners);
    }
    m_borderLayer->update();
}

void FramedPicture::paintEvent(QPaintEvent*) {
    const QRectF frame = pictureRect();
    if (frame.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPainterPath shape = continuousRoundedRectPath(frame, PanelFrame::kRadius);
    if (m_picture.isNull()) {
        painter.fillPath(shape, withOpacity(Qt::black, kPlaceholderOpacity));
        return;
    }
    // The shadow comes before the clip, which would cut off what lies outside the picture.
    PanelFrame::paintShadow(painter, frame);
    painter.setClipPath(shape);
    painter.drawImage(frame, m_picture);
}

}  // namespace glimmet
