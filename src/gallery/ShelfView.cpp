/*
 * Shows the studio's displayed thoughts as a scrolling three-column grid of cards, or a painted
 * empty page when there are none. Page and list signals lead to reload(), which hands the new list
 * to the grid and then lets showContent() decide what the host shows. Inside the grid, changes of
 * list, size and scroll position end in place(), which creates, moves and deletes cards around the
 * viewport. The order there is list, then scroll range, then cards, since place() reads the first
 * two. Hover, selection and badge changes touch only cards that exist.
 */
#include "gallery/ShelfView.h"

#include "gallery/CardLook.h"
#include "gallery/ShelfCard.h"
#include "kit/ContentTransition.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/SoftEdges.h"
#include "kit/Animator.h"
#include "kit/TransitionHost.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace glimmet {

namespace {

// The page's glyph, title and caption, centred in the stage.
class EmptyShelfPage final : public QWidget {
public:
    explicit EmptyShelfPage(Page page) : m_look(cardLook::emptyPage(page)) {
        setAttribute(Qt::WA_TranslucentBackground);
        // The text is painted, not held in labels, so assistive technology gets the title from
        // here.
        setAccessibleName(m_look.title);
    }

protected:
    // Stacks glyph, title and caption after measuring them, so the block as a whole is centred.
    // With a title 18 high and a caption 30 high the total is 112; in a page 400 high the glyph
    // starts at 144, the title at 196 and the caption at 226. The caption is measured and drawn
    // with the same width and wrap flags, so both break its lines alike.
    void paintEvent(QPaintEvent*) override {
        constexpr qreal kGlyph = 40;
        constexpr qreal kGap = 12;
        constexpr qreal kSide = 28;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont title = KitFont::font(15, QFont::DemiBold);
        const QFont caption = KitFont::font(12, QFont::Normal);
        const qreal width = std::max<qreal>(10, this->width() - 2 * kSide);
        const QRectF captionBox = QFontMetricsF(caption).boundingRect(
            QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, m_look.caption);
        const qreal titleHeight = QFontMetricsF(title).height();
        const qreal total = kGlyph + kGap + titleHeight + kGap + captionBox.height();
        qreal y = (height() - total) / 2;
        GlimmetIcon::paint(painter, QRectF((this->width() - kGlyph) / 2, y, kGlyph, kGlyph), m_look.glyph,
                           GlimmetColor::secondaryLabel());
        y += kGlyph + kGap;
        painter.setPen(Qt::white);
        painter.setFont(title);
        painter.drawText(QRectF(kSide, y, width, titleHeight), Qt::AlignCenter, m_look.title);
        y += titleHeight + kGap;
        painter.setPen(GlimmetColor::secondaryLabel());
        painter.setFont(caption);
        painter.drawText(QRectF(kSide, y, width, captionBox.height()), Qt::AlignHCenter | Qt::TextWordWrap,
                         m_look.caption);
    }

private:
    cardLook::EmptyPage m_look;
};

}  // namespace

// The scrolling grid. Cards are made as their rows come within one row of the viewport and deleted
// as they leave it.
class ShelfView::Grid final : public QAbstractScrollArea {
public:
    Grid(Studio& studio, ShelfView& view) : m_studio(studio), m_view(view) {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAttribute(Qt::WA_TranslucentBackground);
        viewport()->setAutoFillBackground(false);
        verticalScrollBar()->setStyleSheet(QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: 7px; margin: 2px 1px 2px 0; }"
            "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 90); border-radius: 3px; min-height: "
            "24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }"));
        verticalScrollBar()->setSingleStep(24);
        applySoftScrollEdges(this);
        m_cardHeight = ShelfCard::height();
        // A reveal animates m_scroll, and each value moves the bar, whose change comes back
        // through scrollContentsBy() to place(). The bar holds whole pixels, hence the rounding.
        connect(&m_scroll, &AnimatedValue::valueChanged, this,
                [this](double value) { verticalScrollBar()->setValue(int(std::lround(value))); });
    }

    const QList<Thought>& thoughts() const { return m_thoughts; }
    const QHash<QUuid, ShelfCard*>& cards() const { return m_cards; }

    // A changed list slides the cards that stay to their new places, fades and scales in the ones that
    // arrive and out the ones that go; `animate` false puts everything where it belongs at once.
    void setThoughts(QList<Thought> thoughts, bool animate) {
        QHash<QUuid, int> order;
        for (int i = 0; i < thoughts.size(); ++i) order.insert(thoughts[i].id, i);
        for (auto it = m_cards.begin(); it != m_cards.end();) {
            if (order.contains(it.key())) {
                ++it;
                continue;
            }
            ShelfCard* card = it.value();
            it = m_cards.erase(it);
            if (animate) {
                // From here the card is known only to m_leaving, so a thought that returns while
                // its old card still fades gets a new card from place().
                m_leaving.append(card);
                card->leave();
            } else {
                // Later: the card may be in the middle of its own event (a drag that moved it away).
                card->hide();
                card->deleteLater();
            }
        }
        m_entering.clear();
        m_cameFrom.clear();
        if (animate) {
            // Where each thought stood, for the cards this change brings into view.
            const qreal width = viewport()->width();
            // Must run before m_thoughts is replaced, as the old index gives the old place. The
            // whole old list is recorded, so a thought that was out of view slides in from where
            // it stood, while one not in the old list is marked as entering.
            for (int i = 0; i < m_thoughts.size(); ++i)
                m_cameFrom.insert(m_thoughts[i].id, cardFrame(i, width, m_cardHeight).topLeft());
            for (const Thought& t : thoughts)
                if (!m_cameFrom.contains(t.id)) m_entering.insert(t.id);
        }
        m_thoughts = std::move(thoughts);
        for (const Thought& t : m_thoughts)
            if (ShelfCard* existing = m_cards.value(t.id); existing && !(existing->thought() == t))
                existing->setThought(t);
        // Set before updateRange(): a shorter list can clamp the bar's value, which runs place()
        // at once through scrollContentsBy(), and that pass has to slide the cards too. Scrolls
        // and resizes later find it false and move cards directly.
        m_sliding = animate;
        updateRange();
        place();
        m_sliding = false;
        m_entering.clear();
        m_cameFrom.clear();
    }

    void refresh() {
        for (ShelfCard* card : std::as_const(m_cards)) card->refresh();
    }

    void updateBadges() {
        for (ShelfCard* card : std::as_const(m_cards)) card->updateBadges();
    }

    // Scrolls the card of `id` into view by the least movement.
    void reveal(const QUuid& id, bool animate) {
        int index = -1;
        for (int i = 0; i < m_thoughts.size(); ++i)
            if (m_thoughts[i].id == id) index = i;
        if (index < 0) return;
        const QRectF frame = cardFrame(index, viewport()->width(), m_cardHeight);
        const int top = verticalScrollBar()->value();
        const int visible = viewport()->height();
        // The end padding counts as part of the card, so revealing the first row reaches 0 and the
        // last row the bar's maximum. For a card with its bottom at 636, a viewport 400 high and
        // the bar at 100, the target is 636 + 12 - 400 = 248. A card already in view leaves the
        // target at the present value.
        int target = top;
        if (frame.top() - kEndPadding < top)
            target = int(std::floor(frame.top() - kEndPadding));
        else if (frame.bottom() + kEndPadding > top + visible)
            target = int(std::ceil(frame.bottom() + kEndPadding - visible));
        target = std::clamp(target, 0, verticalScrollBar()->maximum());
        if (target == top) return;
        if (!animate || Animator::shared()->reduceMotion()) {
            m_scroll.set(target);
            verticalScrollBar()->setValue(target);
            return;
        }
        // m_scroll does not follow the bar when the user scrolls, so the animation is first set to
        // where the bar stands now; otherwise it would start from an old value.
        m_scroll.set(top);
        m_scroll.animateTo(target, Animation::easeOut(kRevealSeconds));
    }

protected:
    bool event(QEvent* event) override {
        // The range follows the new height before the scroll area lays out its bar: set after, the bar
        // it showed for the old height stays until a later turn of the loop, over the first picture (a
        // transition's snapshot) of a page whose cards fit.
        if (event->type() == QEvent::Resize) updateRange(static_cast<QResizeEvent*>(event)->size().height());
        return QAbstractScrollArea::event(event);
    }
    void scrollContentsBy(int, int) override { place(); }
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        updateRange();
        place();
    }

private:
    // The viewport is as high as the grid: no frame, no margins, no horizontal bar.
    void updateRange(int visible = -1) {
        if (visible < 0) visible = viewport()->height();
        // Seven cards 200 high need 648, so a viewport 500 high gives a range of 0 to 148. Content
        // that fits gives a maximum of 0, which hides the bar under the as-needed policy.
        const int content = int(std::ceil(contentHeight(int(m_thoughts.size()), m_cardHeight)));
        QScrollBar* bar = verticalScrollBar();
        bar->setRange(0, std::max(0, content - visible));
        bar->setPageStep(visible);
    }

    // Brings the cards in line with the list, width and scroll value: drops those outside the
    // wanted rows, makes the absent ones and moves the rest. It can be run again at any time,
    // since a card already heading for its place is only repositioned.
    void place() {
        const qreal width = viewport()->width();
        const int top = verticalScrollBar()->value();
        const qreal pitch = m_cardHeight + kSpacing;
        // One row beyond each edge exists already, so a row scrolling in has its card and picture.
        const int firstRow = std::max(0, int(std::floor((top - kEndPadding) / pitch)) - 1);
        // With cards 200 high the pitch is 212. At a scroll of 500 in a viewport 600 high, rows 2
        // to 5 are in view, so rows 1 to 6 are kept, indexes 3 to 20. An empty list makes last -1
        // and both loops below do nothing.
        const int lastRow = int(std::floor((top + viewport()->height() - kEndPadding) / pitch)) + 1;
        const int first = firstRow * kColumns;
        const int last = std::min(int(m_thoughts.size()) - 1, (lastRow + 1) * kColumns - 1);
        QSet<QUuid> wanted;
        for (int i = first; i <= last; ++i) wanted.insert(m_thoughts[i].id);
        for (auto it = m_cards.begin(); it != m_cards.end();) {
            if (!wanted.contains(it.key())) {
                // Later: the card may be in the middle of its own event (a drag that moved it away).
                it.value()->hide();
                it.value()->deleteLater();
                it = m_cards.erase(it);
            } else {
                ++it;
            }
        }
        for (int i = first; i <= last; ++i) {
            const Thought& thought = m_thoughts[i];
            // A reference into the hash, so the card made below is stored by the assignment. It
            // holds only while nothing is inserted into m_cards.
            ShelfCard*& card = m_cards[thought.id];
            const QPointF at = cardFrame(i, width, m_cardHeight).topLeft();
            if (!card) {
                card = new ShelfCard(m_studio, m_view, thought, viewport());
                // The lambda copies the pointer, not the reference into the hash. The connection
                // outlives the card's entry in m_cards, so a leaving card still follows its own
                // movement.
                connect(card, &ShelfCard::placeChanged, this, [this, card] { position(card); });
                const auto from = m_cameFrom.constFind(thought.id);
                if (m_sliding && from != m_cameFrom.cend()) {
                    card->setPlace(*from);
                    card->slideTo(at);
                } else {
                    card->setPlace(at);
                }
                if (m_entering.contains(thought.id)) card->enter();
                position(card);
                card->show();
                card->refresh();
            } else if (card->placeTarget() != at) {
                // The comparison above uses the target, not the present place, so scrolling during
                // a slide does not restart it or cut it short.
                if (m_sliding)
                    card->slideTo(at);
                else
                    card->setPlace(at);
            } else {
                position(card);
            }
        }
        // Leaving cards have no index any more but must still scroll with the content. Those that
        // have deleted themselves show up as null pointers and are dropped here.
        for (auto it = m_leaving.begin(); it != m_leaving.end();) {
            if (*it) {
                position(*it);
                ++it;
            } else {
                it = m_leaving.erase(it);
            }
        }
    }

    // Puts the card where it stands in the content, less the scrolled distance; it grows by the room the
    // hover scale needs.
    void position(ShelfCard* card) {
        // Index 0 serves only for the size, which is the same for every index. Fractions are
        // rounded outward, so the widget is never smaller than the card.
        const QRectF frame(card->place() - QPointF(0, verticalScrollBar()->value()),
                           cardFrame(0, viewport()->width(), m_cardHeight).size());
        card->setGeometry(frame.toAlignedRect().adjusted(-ShelfCard::kOverflow, -ShelfCard::kOverflow,
                                                         ShelfCard::kOverflow, ShelfCard::kOverflow));
    }

    Studio& m_studio;
    ShelfView& m_view;
    QList<Thought> m_thoughts;
    QHash<QUuid, ShelfCard*> m_cards;
    QSet<QUuid> m_entering;
    QHash<QUuid, QPointF> m_cameFrom;
    QList<QPointer<ShelfCard>> m_leaving;
    bool m_sliding = false;
    qreal m_cardHeight = 0;
    AnimatedValue m_scroll{0};
};

ShelfView::ShelfView(Studio& studio, QWidget* parent)
    : QWidget(parent), m_studio(studio), m_grid(new Grid(studio, *this)), m_host(new TransitionHost(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    // The grid is not in the layout; the host gets it from showContent() once there are thoughts.
    // Until then this parent owns it and keeps it from being a window of its own.
    m_grid->setParent(this);
    m_grid->hide();

    ThoughtShelf& shelf = studio.shelf();
    connect(&studio, &Studio::pageChanged, this, &ShelfView::reload);
    connect(&shelf, &ThoughtShelf::thoughtsChanged, this, &ShelfView::reload);
    connect(&shelf, &ThoughtShelf::preparingChanged, this, [this] { m_grid->refresh(); });
    connect(&shelf, &ThoughtShelf::badgesRead, this, [this] { m_grid->updateBadges(); });
    connect(&studio, &Studio::pickedChanged, this, [this] { m_grid->refresh(); });
    connect(&studio, &Studio::selectedChanged, this, [this] {
        m_grid->refresh();
        if (!m_studio.selected().isNull()) m_grid->reveal(m_studio.selected(), true);
    });
    m_grid->setThoughts(studio.displayed(), false);
    showContent();
    // Once when the grid first shows.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Queued because the viewport has no laid-out size during construction, and the reveal
            // depends on its height and the bar's range.
            if (!m_studio.selected().isNull()) m_grid->reveal(m_studio.selected(), false);
        },
        Qt::QueuedConnection);
}

ShelfView::~ShelfView() = default;

void ShelfView::setHoveredID(const QUuid& id) {
    if (id == m_hoveredID) return;
    // The new id is stored before either card refreshes, so hoveredID() already gives it then. A
    // null id finds no card and is skipped.
    const QUuid was = std::exchange(m_hoveredID, id);
    // Hover changes only the look of the card it leaves and the one it enters; the rest keep their pictures.
    for (const QUuid& changed : {was, id})
        if (ShelfCard* shown = card(changed)) shown->refresh();
}

// Null for a thought outside the kept rows, and for one whose card is leaving.
ShelfCard* ShelfView::card(const QUuid& id) const { return m_grid->cards().value(id); }
QList<ShelfCard*> ShelfView::cards() const { return m_grid->cards().values(); }
bool ShelfView::showsEmptyPage() const { return m_emptyShown.has_value(); }
QAbstractScrollArea* ShelfView::grid() const { return m_grid; }

QRectF ShelfView::cardFrame(int index, qreal width, qreal cardHeight) {
    // For a width of 416 a card is (416 - 32 - 24) / 3 = 120 wide, so index 4, in row 1 and column
    // 1, starts at x 148. The floor of 10 keeps the width positive in a very narrow view.
    const qreal cardWidth = std::max<qreal>(10, (width - 2 * kSidePadding - (kColumns - 1) * kSpacing) / kColumns);
    const int row = index / kColumns;
    const int column = index % kColumns;
    return QRectF(kSidePadding + column * (cardWidth + kSpacing), kEndPadding + row * (cardHeight + kSpacing),
                  cardWidth, cardHeight);
}

qreal ShelfView::contentHeight(int count, qreal cardHeight) {
    if (count <= 0) return 2 * kEndPadding;
    // Rounds up, so a part-filled row counts whole: 7 cards make 3 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    return 2 * kEndPadding + rows * cardHeight + (rows - 1) * kSpacing;
}

void ShelfView::reload() {
    // Outside the gallery the grid keeps its last list.
    if (!m_studio.inGallery()) return;
    m_grid->setThoughts(m_studio.displayed(), !Animator::shared()->reduceMotion());
    showContent();
}

void ShelfView::showContent() {
    const bool empty = m_grid->thoughts().isEmpty();
    const Page page = m_studio.page();
    // With the grid already up, setThoughts() has made the change itself and no transition is due.
    // Going from one page's empty state to another's does pass on, as the text differs.
    if (!empty && m_gridShown) return;
    if (empty && m_emptyShown == page) return;
    const ContentTransition reveal = ContentTransition::controlReveal(Animator::shared()->reduceMotion());
    QWidget* next = empty ? static_cast<QWidget*>(new EmptyShelfPage(page)) : m_grid;
    QWidget* previous = m_host->setContent(next, reveal, Animation::standard());
    // Empty pages are made anew for each showing, but the grid is kept for reuse and must not be
    // deleted here.
    if (previous && previous != m_grid) previous->deleteLater();
    m_gridShown = !empty;
    m_emptyShown = empty ? std::optional<Page>(page) : std::nullopt;
}

}  // namespace glimmet
