#pragma once

#include "kit/AnimatedValue.h"
#include "store/Thought.h"
#include "studio/Page.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace glimmet {

class ShelfCard;
class Studio;
class TransitionHost;

// The gallery stage: the thoughts of the current gallery page as a scrolling grid of cards in three
// columns, or the page's empty state. Only cards near the visible rows exist, so a page of thousands
// scrolls as cheaply as a page of ten, their pictures coming from the shared thumbnail cache. Selection,
// page and contents are the controller's; the view keeps only the hovered card.
class ShelfView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 3;
    static constexpr qreal kSpacing = 12;
    static constexpr qreal kSidePadding = 16;
    static constexpr qreal kEndPadding = 12;
    static constexpr double kRevealSeconds = 0.15;

    explicit ShelfView(Studio& studio, QWidget* parent = nullptr);
    ~ShelfView() override;

    QUuid hoveredID() const { return m_hoveredID; }
    // The pixels a point the cards' pictures last landed in, for drawing a new card's picture ahead.
    qreal cardRatio() const { return m_cardRatio > 0 ? m_cardRatio : devicePixelRatioF(); }
    void setCardRatio(qreal ratio) { m_cardRatio = ratio; }
    void setHoveredID(const QUuid& id);

    // The card of a thought while it exists (near the visible rows).
    ShelfCard* card(const QUuid& id) const;
    QList<ShelfCard*> cards() const;
    bool showsEmptyPage() const;
    QAbstractScrollArea* grid() const;

    // The frame of the card at `index` in a grid of `width`, in content coordinates.
    static QRectF cardFrame(int index, qreal width, qreal cardHeight);
    // Height of the content of `count` cards.
    static qreal contentHeight(int count, qreal cardHeight);

private:
    class Grid;
    void reload();
    void showContent();

    Studio& m_studio;
    Grid* m_grid;
    TransitionHost* m_host;
    QUuid m_hoveredID;
    // What the host shows: the grid, or the empty page of a page.
    std::optional<Page> m_emptyShown;
    bool m_gridShown = false;
    qreal m_cardRatio = 0;
};

}  // namespace glimmet
