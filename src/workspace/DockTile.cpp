/*
 * Draws and animates one tile of the capture dock. Three animated values drive it: hover scales
 * the picture, brightens the border and shows the delete badge; the horizontal position slides the
 * tile along its row; the presence fades it in and out. Changes of hover or position end in
 * placeParts(), which lays out the thumbnail, the overlay and the badge again. The badge is a
 * child of the row rather than of the tile, so the tile has to move it, raise it and delete it
 * itself.
 */
#include "workspace/DockTile.h"

#include "gallery/Thumbnail.h"
#include "kit/Animator.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/TransitionEffect.h"
#include "workspace/CaptureStackDock.h"
#include "workspace/DockRules.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace glimmet {

namespace {

constexpr qreal kRadius = 10;
constexpr qreal kHoverScale = 1.04;
constexpr int kBadgeSide = 18;
// Where the delete badge grows from: next to nothing, not nothing, so its transform stays invertible.
constexpr double kBadgeGrowth = 0.00001;

const Animation& hoverAnimation() {
    static const Animation animation = Animation::spring(0.22, 0.75);
    return animation;
}

// The round close button at the tile's upper right corner, standing 5 points past it.
class DeleteBadge final : public QAbstractButton {
public:
    explicit DeleteBadge(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(kBadgeSide, kBadgeSide);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half the 1.5 pen width, so the ring's outer edge stays inside the widget
        // and is not clipped.
        const QRectF r = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(QColor::fromRgbF(0.09f, 0.095f, 0.12f), 1.5));
        painter.setBrush(QColor::fromRgbF(0.22f, 0.23f, 0.27f));
        painter.drawEllipse(r);
        GlimmetIcon::paint(painter, QRectF(4, 4, 10, 10), GlimmetGlyph::close, Qt::white);
    }
};

}  // namespace

// Above the picture: the video and voice capsule and the border.
class DockTile::Overlay final : public QWidget {
public:
    // Lying over the whole tile, it has to let the mouse through, or the tile would get no clicks.
    explicit Overlay(DockTile& tile) : QWidget(&tile), m_tile(tile) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF content = m_tile.contentRect();
        const CaptureBadges& badges = m_tile.m_badges;
        if (badges.isVideo || badges.hasVoice) {
            // With both badges the capsule is 10 + 3 + 10.5 + 9 = 32.5 wide and 10.5 + 5 = 15.5
            // high; with video alone it is 19 by 15. The 9 is 4.5 of padding at each end, which is
            // where x starts below.
            const qreal playSide = badges.isVideo ? 10 : 0, voiceSide = badges.hasVoice ? 10.5 : 0;
            const qreal gap = badges.isVideo && badges.hasVoice ? 3 : 0;
            const qreal height = std::max(playSide, voiceSide) + 5;
            const qreal width = playSide + gap + voiceSide + 9;
            const QRectF capsule(content.right() - 3 - width, content.bottom() - 3 - height, width, height);
            painter.fillPath(capsulePath(capsule), QColor(0, 0, 0, int(0.84 * 255)));
            qreal x = capsule.left() + 4.5;
            if (badges.isVideo) {
                GlimmetIcon::paint(painter, QRectF(x, capsule.center().y() - 5, 10, 10), GlimmetGlyph::play, Qt::white);
                x += 10 + gap;
            }
            if (badges.hasVoice)
                GlimmetIcon::paint(painter, QRectF(x, capsule.center().y() - 5.25, 10.5, 10.5), GlimmetGlyph::narrate,
                                   GlimmetColor::amber());
        }
        const qreal hover = std::clamp(m_tile.m_hover.value(), 0.0, 1.0);
        painter.setPen(QPen(withOpacity(Qt::white, 0.16 + (0.42 - 0.16) * hover), 1));
        painter.setBrush(Qt::NoBrush);
        // Half a point of inset with a radius smaller by the same amount keeps the 1-point stroke
        // inside the picture, its outer edge following the thumbnail's own corners.
        painter.drawPath(continuousRoundedRectPath(content.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
    }

private:
    DockTile& m_tile;
};

// With `reveal` the presence starts hidden and is animated in on the last line, after the
// connections are made, so that the handler sees its changes. Without it the tile is shown from
// the start.
DockTile::DockTile(CaptureStackDock& dock, const QString& path, QWidget* row, bool reveal)
    : QAbstractButton(row),
      m_dock(dock),
      m_path(path),
      m_thumbnail(new Thumbnail(path, true, this)),
      m_overlay(new Overlay(*this)),
      m_hover(0, this, Animator::shared()),
      m_x(0, this, Animator::shared()),
      m_presence(!reveal, ContentTransition::controlReveal(Animator::shared()->reduceMotion()), this,
                 Animator::shared()) {
    setFixedSize(sizeHint());
    m_thumbnail->setCornerRadius(kRadius);
    m_thumbnail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_delete = new DeleteBadge(row);
    m_delete->hide();
    // Reads m_offset at the click, so a tile renumbered by setOffset() reports its present place.
    connect(m_delete, &QAbstractButton::clicked, this, [this] { emit deleteRequested(m_offset); });
    connect(&m_hover, &AnimatedValue::valueChanged, this, &DockTile::placeParts);
    connect(&m_x, &AnimatedValue::valueChanged, this, [this](double x) { move(qRound(x), y()); });
    connect(&m_presence, &TransitionPresence::changed, this, [this] {
        TransitionEffect::apply(this, m_presence.frame(rect()));
        // The test of m_leaving matters because a tile about to be revealed starts out hidden too
        // and must not be deleted.
        if (m_leaving && !m_presence.isVisible()) deleteLater();
    });
    placeParts();
    if (reveal) m_presence.setShown(true, Animation::island());
}

// The row owns the badge as well and may have destroyed it first; the QPointer is then null and
// the delete does nothing.
DockTile::~DockTile() { delete m_delete; }

QSize DockTile::sizeHint() const { return {dockRules::kTileWidth + 2 * kMargin, dockRules::kTileHeight + 2 * kMargin}; }

QRectF DockTile::contentRect() const {
    // Under reduce motion the pointer only brightens the border.
    const bool still = Animator::shared()->reduceMotion();
    // Clamping holds the scale between 1 and 1.04 whatever value the animation passes through. At
    // full hover the picture is 47.84 by 56.16, which still fits the 50 by 58 tile that kMargin
    // allows for.
    const qreal scale = still ? 1 : 1 + (kHoverScale - 1) * std::clamp(m_hover.value(), 0.0, 1.0);
    const QSizeF size(dockRules::kTileWidth * scale, dockRules::kTileHeight * scale);
    return QRectF(QPointF(width() / 2.0 - size.width() / 2, height() / 2.0 - size.height() / 2), size);
}

void DockTile::setOffset(int offset, int files, bool current, const QString& deleteHelp) {
    m_offset = offset;
    m_current = current;
    setAccessibleName(dockRules::tileName(offset, files));
    m_delete->setToolTip(deleteHelp);
    m_delete->setAccessibleName(deleteHelp);
    // Must come before setChecked(), which a button that is not checkable ignores.
    setCheckable(true);
    setChecked(current);
}

void DockTile::setBadges(const CaptureBadges& badges) {
    m_badges = badges;
    m_overlay->update();
}

void DockTile::setHovered(bool hovered) {
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    m_hover.animateTo(hovered ? 1 : 0, hoverAnimation());
    // Badge and tiles are siblings in the row, and the badge stands past its tile's corner, so it
    // is raised above a neighbour that might cover it.
    if (hovered) m_delete->raise();
    // The badge's visibility and its taking of clicks depend on m_hovered itself, so they are
    // updated here without waiting for the animation's next value.
    placeParts();
}

void DockTile::place(const QPoint& topLeft) {
    // A leaving tile keeps its place while it fades, even if the row is laid out again.
    if (m_leaving) return;
    if (!m_placed) {
        m_placed = true;
        // Moved before m_x is set, because the handler of m_x keeps the current y and changes only
        // x.
        move(topLeft);
        m_x.set(topLeft.x());
        return;
    }
    if (y() != topLeft.y()) move(x(), topLeft.y());
    m_x.animateTo(topLeft.x(), Animation::island());
}

void DockTile::leave() {
    if (m_leaving) return;
    m_leaving = true;
    // Done first so that the badge stops taking clicks at once and no second delete can be asked
    // for during the fade.
    setHovered(false);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_presence.setShown(false, Animation::island());
    // Covers a presence that is hidden at once. The change handler may have called deleteLater()
    // already, which Qt allows to be repeated.
    if (!m_presence.isVisible()) deleteLater();
}

void DockTile::placeParts() {
    const QRectF content = contentRect();
    m_thumbnail->setGeometry(content.toAlignedRect());
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    m_overlay->update();
    // Unscaled, 5 points right of and above the picture's corner.
    const QPoint corner = geometry().topLeft() + QPoint(kMargin + dockRules::kTileWidth, kMargin);
    // The badge's right edge ends 5 points past the picture: for a tile at (0, 0) the corner is
    // (48, 2) and the badge goes to (35, -3), spanning 35 to 53.
    m_delete->move(corner + QPoint(5 - kBadgeSide, -5));
    // The badge grows out of its centre and fades in with the hover, and shrinks away the same way, taking
    // no clicks once the pointer has left.
    const double shown = std::clamp(m_hover.value(), 0.0, 1.0);
    // Stays visible after the pointer leaves until the hover value is back at 0, so that the fade
    // can be seen.
    m_delete->setVisible(m_hovered || shown > 0);
    m_delete->setAttribute(Qt::WA_TransparentForMouseEvents, !m_hovered);
    TransitionEffect::apply(
        m_delete, transitionFrame(ContentTransition::scaleAndFade(kBadgeGrowth).insertion, m_delete->rect(), shown));
}

// QAbstractButton leaves this pure virtual. The thumbnail and the overlay do the painting.
void DockTile::paintEvent(QPaintEvent*) {}

void DockTile::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_dock.tileEntered(m_offset);
}

void DockTile::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    // The pointer may have gone onto this tile's own delete badge.
    if (m_delete->isVisible() && m_delete->underMouse()) return;
    m_dock.tileLeft(m_offset);
}

void DockTile::moveEvent(QMoveEvent* event) {
    QAbstractButton::moveEvent(event);
    // The badge does not move with the tile, so each move, including every step of a slide, has to
    // place it again.
    placeParts();
}

void DockTile::contextMenuEvent(QContextMenuEvent* event) { m_dock.showMenu(m_offset, event->globalPos()); }

}  // namespace glimmet
