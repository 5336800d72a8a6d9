#pragma once

#include "gallery/CardLook.h"
#include "gallery/DragSource.h"
#include "gallery/ThumbnailPicture.h"
#include "kit/AnimatedValue.h"
#include "store/CaptureBadges.h"
#include "store/Thought.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <array>

class QMenu;

namespace glimmet {

class ShelfView;
class Studio;

// One card of the gallery: the first capture's thumbnail with its badge, the title, the page's time
// and the mark, narration and preparing signs, framed by the card's selection state. The card paints
// itself whole, so hover can scale it as one, and is its own drag source, taking the clicks and drags.
class ShelfCard : public DragSource {
    Q_OBJECT
public:
    static constexpr qreal kPadding = 8;
    static constexpr qreal kThumbnailHeight = 112;
    static constexpr qreal kRadius = 15;
    static constexpr qreal kHoverScale = 1.015;
    // Room around the card, inside the widget, that the hover scale grows into.
    static constexpr int kOverflow = 3;

    ShelfCard(Studio& studio, ShelfView& view, const Thought& thought, QWidget* parent);
    ~ShelfCard() override;

    const Thought& thought() const { return m_thought; }
    QUuid id() const { return m_thought.id; }
    void setThought(const Thought& thought);
    // Asks the store again for badges it was still reading.
    void updateBadges();
    // The controller's selection or the store's preparing files changed.
    void refresh();
    // Appears with opacity and a scale of 0.9 about the centre.
    void enter();
    // Goes the way it came, taking no more input, and deletes itself once gone (at once under reduce
    // motion).
    void leave();
    bool isLeaving() const { return m_leaving; }
    // How far the card is there, 0 to 1, while it arrives or leaves.
    double presence() const { return m_presence.value(); }

    // Where the card's frame starts in the grid's content. A change of the list slides it to its new place.
    QPointF place() const { return {m_x.value(), m_y.value()}; }
    QPointF placeTarget() const { return {m_x.target(), m_y.target()}; }
    void setPlace(QPointF at);
    void slideTo(QPointF at);
    // How cards move and come and go when the list changes.
    static const Animation& listSpring();

    // Where the card itself lies in the widget.
    QRectF cardRect() const;
    // Height of a card of the kit's fonts.
    static qreal height();
    // The first file's picture; empty when the thought has no file or its name is refused.
    static QString thumbnailPath(const QString& root, const Thought& thought);

    ThumbnailPicture& thumbnail() { return m_thumbnail; }
    // The card as last drawn, which its paint copies; null until drawn and after a change.
    QPixmap drawnPicture() const { return m_drawn[0]; }
    DragSource* dragSource() { return this; }
    QString title() const;
    // The page's context menu of this card, its destructive rows in red.
    QMenu* makeContextMenu(QWidget* parent);
    // What a context menu command does from this card.
    void runMenuItem(const cardLook::MenuItem& item);
    // Assistive technology's default action: opens the thought at its first capture, as a click does.
    Q_INVOKABLE void accessibilityPress();

signals:
    void placeChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void invalidate();
    // Draws the card's picture at `ratio` pixels a point unless it has it already.
    void draw(qreal ratio);
    void paintContent(QPainter& painter);
    void updateHover();
    void updateSpinner();
    bool preparing() const;

    QPointer<Studio> m_studio;
    ShelfView& m_view;
    Thought m_thought;
    CaptureBadges m_badges;
    ThumbnailPicture m_thumbnail;
    AnimatedValue m_hover{0};
    AnimatedValue m_presence{1};
    AnimatedValue m_x{0};
    AnimatedValue m_y{0};
    bool m_leaving = false;
    // The drawn card at the density it was last painted at, then the one before.
    std::array<QPixmap, 2> m_drawn;
    // A picture is to be drawn once the loop is idle.
    bool m_drawPending = false;
    int m_ticker = 0;
    double m_spinnerTime = 0;
};

}  // namespace glimmet
