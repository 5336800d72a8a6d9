/*
 * Keeps a list of keyed items, each pairing a live widget with an animated top edge and a
 * transition presence. setParts() matches new parts to old items by key, relayout() gives them
 * sizes and places, and the signals of both animations then drive place(), sweep() and repainting.
 * A widget is visible only while its item is in place; on the way in or out paintEvent() draws its
 * snapshot instead. Items that have left move to m_gone and are deleted from the event loop, since
 * the drop can happen inside their own signal.
 */
#include "workspace/SpringStack.h"

#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace glimmet {

// Lives on the heap behind a unique_ptr, so its address holds while the lists are rebuilt; the y
// connection in setParts() captures that address. A leaving item has handed its widget off and has
// just its snapshot to show.
struct SpringStack::Item {
    Item(QString k, ContentTransition transition, bool shown, double top)
        : key(std::move(k)), presence(shown, std::move(transition)), y(top) {}

    QString key;
    QPointer<QWidget> widget;
    int gapBefore = 0;
    bool fill = false;
    QMargins bleed;
    TransitionPresence presence;
    AnimatedValue y;  // top edge
    int x = 0;
    QSize size;
    QPixmap snapshot;  // painted while on the way in or out
    bool leaving = false;

    // Decides between live widget and snapshot. Travelling to a new y does not count against it,
    // so a staying part moves as a live widget.
    bool inPlace() const { return !leaving && presence.isShown() && presence.progress() >= 1; }
    QRect rect() const { return QRect(QPoint(x, int(std::lround(y.value()))), size); }
    QRect widgetRect() const { return rect().marginsAdded(bleed); }
};

namespace {

// Snapshots stay sharp in pictures rendered at twice the density.
constexpr qreal kSnapshotDensity = 2;

void retire(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    // Out of the tree at once, so nothing finds it any more; deleted later, as it may be inside its own click.
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

SpringStack::SpringStack(Placement placement, QMargins margins, QWidget* parent)
    : QWidget(parent), m_placement(placement), m_margins(margins) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// Defined here because deleting the unique_ptrs needs Item to be a complete type.
SpringStack::~SpringStack() = default;

void SpringStack::setMargins(QMargins margins) {
    if (margins == m_margins) return;
    m_margins = margins;
    relayout(Animation::none(), false);
}

QSize SpringStack::sizeOf(QWidget* widget, bool fill) const {
    const int room = std::max(0, width() - m_margins.left() - m_margins.right());
    int w = fill ? room : std::min(room, widget->sizeHint().width());
    // The minimum width is capped at the room: with 200 free, a widget that wants at least 240
    // still gets 200.
    w = std::clamp(w, std::min(widget->minimumWidth(), room), std::max(widget->maximumWidth(), 0));
    // Measured at the final width, as wrapped content changes height with it; a result of 0 or
    // less falls back to the size hint.
    const int forWidth = widget->hasHeightForWidth() ? widget->heightForWidth(w) : -1;
    int h = forWidth > 0 ? forWidth : widget->sizeHint().height();
    h = std::clamp(h, widget->minimumHeight(), std::max(widget->maximumHeight(), widget->minimumHeight()));
    return QSize(w, h);
}

QPixmap SpringStack::snapshotOf(QWidget* widget) const {
    if (!widget || widget->size().isEmpty()) return {};
    // A hidden widget may have a layout pass pending, and the picture would catch its children in
    // their old places.
    if (QLayout* layout = widget->layout()) layout->activate();
    const qreal density = std::max(devicePixelRatioF(), kSnapshotDensity);
    QPixmap pixmap(widget->size() * density);
    pixmap.setDevicePixelRatio(density);
    pixmap.fill(Qt::transparent);
    // Without the window background flag, the parts the widget does not paint stay transparent.
    widget->render(&pixmap, {}, {}, QWidget::DrawChildren);
    return pixmap;
}

void SpringStack::setParts(std::vector<Part> parts, const Animation& animation) {
    // Kept for refit() and resizeEvent(), which have no animation of their own to go by.
    m_lastAnimation = animation;
    // Nothing is swept while the list is rebuilt: leaving parts report at once under no animation.
    m_rebuilding = true;
    std::vector<std::unique_ptr<Item>> next;
    std::vector<Item*> arriving;
    std::vector<Item*> redrawn;
    for (Part& part : parts) {
        // Slots already moved from are null, so a key given twice matches once and its second part
        // comes in as new. Leaving items are passed over too: a key that returns gets a new item
        // while the old one finishes going.
        auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [&](const auto& item) { return item && !item->leaving && item->key == part.key; });
        std::unique_ptr<Item> item;
        if (found != m_items.end()) {
            item = std::move(*found);
            item->presence.setTransition(part.transition);
        } else {
            // Starts as not shown, which is how relayout() recognises an arrival and sets its y
            // directly; the 0 given here is no real place.
            item = std::make_unique<Item>(part.key, part.transition, false, 0);
            // While the list is rebuilt it holds gaps; setParts reports once it is whole.
            connect(&item->presence, &TransitionPresence::changed, this, [this] {
                if (m_rebuilding) return;
                sweep();
                update();
                emit moved();
            });
            Item* raw = item.get();
            connect(&item->y, &AnimatedValue::valueChanged, this, [this, raw] {
                place(*raw);
                if (m_rebuilding) return;
                update();
                emit moved();
            });
            arriving.push_back(raw);
        }
        if (item->widget != part.widget) {
            // An item in place shows the new widget itself, but one still on its way would go on
            // painting a picture of the old widget.
            if (found != m_items.end() && !item->inPlace()) redrawn.push_back(item.get());
            retire(item->widget);
            item->widget = part.widget;
            if (part.widget) {
                part.widget->hide();
                part.widget->setParent(this);
            }
        }
        item->gapBefore = part.gapBefore;
        item->fill = part.fill;
        item->bleed = part.bleed;
        next.push_back(std::move(item));
    }
    // What is left goes, from where it stands, as it looks now.
    for (auto& item : m_items) {
        if (!item) continue;
        if (!item->leaving) {
            item->leaving = true;
            // Comes before the visibility test below, because with no animation the part is gone
            // at once and needs no picture.
            item->presence.setShown(false, animation);
            if (item->widget) {
                // Only a part still on its way out is drawn again.
                if (item->presence.isVisible()) {
                    item->widget->setGeometry(item->widgetRect());
                    item->snapshot = snapshotOf(item->widget);
                }
                retire(item->widget);
                item->widget = nullptr;
            }
        }
        // Leaving items go behind the present ones, including those from earlier changes that have
        // not finished.
        next.push_back(std::move(item));
    }
    m_items = std::move(next);
    m_rebuilding = false;

    // Must run before setShown(true), since it tells arrivals by their not being shown yet. The
    // snapshots follow it because it gives the widgets their sizes.
    relayout(animation, false);
    for (Item* item : arriving) item->presence.setShown(true, animation);
    // A part that is already in place needs no picture of itself.
    redrawn.insert(redrawn.end(), arriving.begin(), arriving.end());
    for (Item* item : redrawn)
        if (item->widget && !item->inPlace()) item->snapshot = snapshotOf(item->widget);
    // Catches up on the presence changes that were ignored during the rebuild.
    sweep();
    update();
    emit moved();
}

void SpringStack::refit() {
    relayout(m_lastAnimation, true);
    // A part still coming or going shows its new look.
    for (auto& item : m_items)
        if (item->widget && !item->leaving && !item->inPlace()) item->snapshot = snapshotOf(item->widget);
    update();
    emit moved();
}

void SpringStack::relayout(const Animation& animation, bool onlyMoving) {
    std::vector<Item*> present;
    for (auto& item : m_items)
        if (!item->leaving) present.push_back(item.get());
    int total = 0;
    for (size_t i = 0; i < present.size(); ++i) {
        Item& item = *present[i];
        // The bleed is taken off here and added back by widgetRect(), so a shadow overlaps its
        // neighbours instead of pushing them away.
        item.size = item.widget ? sizeOf(item.widget, item.fill).shrunkBy(item.bleed) : QSize();
        total += item.size.height() + (i > 0 ? item.gapBefore : 0);
    }
    const int room = height() - m_margins.top() - m_margins.bottom();
    // With height 200, margins of 10 and parts of 40 and 60 with a gap of 20, the total is 120:
    // centred, the first top is 10 + (180 - 120) / 2 = 40 and the second 100; at the bottom the
    // first is 70. Content taller than the room spills over both ends when centred, over the top
    // otherwise.
    double top = m_placement == Placement::centre ? m_margins.top() + (room - total) / 2.0
                                                  : double(height() - m_margins.bottom() - total);
    top = std::round(top);
    const int across = width() - m_margins.left() - m_margins.right();
    for (size_t i = 0; i < present.size(); ++i) {
        Item& item = *present[i];
        if (i > 0) top += item.gapBefore;
        item.x = m_margins.left() + (across - item.size.width()) / 2;
        // A part that has just come starts where it belongs; one that stays travels there.
        const bool arriving = !item.presence.isShown();
        if (arriving || animation.isImmediate() || (onlyMoving && !item.y.isMoving()))
            item.y.set(top);
        else
            item.y.animateTo(top, animation);
        // Called directly because x or the size may have changed while y did not.
        place(item);
        top += item.size.height();
    }
}

void SpringStack::place(Item& item) {
    if (!item.widget) return;
    // The geometry is kept up even while the widget is hidden, so it is right for snapshots and at
    // the moment of arrival.
    item.widget->setGeometry(item.widgetRect());
    item.widget->setVisible(item.inPlace());
}

void SpringStack::sweep() {
    for (auto it = m_items.begin(); it != m_items.end();) {
        Item& item = **it;
        if (item.leaving && !item.presence.isVisible()) {
            // Deleting the presence from inside its own signal is deferred.
            QObject::disconnect(&item.presence, nullptr, this, nullptr);
            // The top edge may still be moving when the presence ends, and would go on placing an
            // item that is waiting to be deleted.
            QObject::disconnect(&item.y, nullptr, this, nullptr);
            // One queued call clears the whole batch, so it is posted just for the first item;
            // later ones join before it runs.
            if (m_gone.empty())
                QMetaObject::invokeMethod(
                    this, [this] { m_gone.clear(); }, Qt::QueuedConnection);
            m_gone.push_back(std::move(*it));
            it = m_items.erase(it);
            continue;
        }
        if (item.inPlace()) item.snapshot = {};
        place(item);
        ++it;
    }
}

std::optional<SpringStack::Standing> SpringStack::standing(const QString& key) const {
    // A part that is there before one that is leaving under the same key.
    const Item* found = nullptr;
    // If all matches are leaving, the last in the list wins.
    for (const auto& item : m_items)
        if (item->key == key && (!found || found->leaving)) found = item.get();
    if (!found) return std::nullopt;
    return Standing{found->rect(), found->presence.progress(), found->leaving};
}

QWidget* SpringStack::widget(const QString& key) const {
    for (const auto& item : m_items)
        if (!item->leaving && item->key == key) return item->widget;
    return nullptr;
}

QRegion SpringStack::paintedRegion() const {
    QRegion region;
    for (const auto& item : m_items) {
        if (item->inPlace()) {
            region += item->widgetRect();
        } else if (item->presence.isVisible()) {
            const TransitionFrame frame = item->presence.frame(item->rect());
            // The frame is computed from the place without bleed but applied to the rectangle with
            // it, as in paintEvent(); rounding outwards covers partly touched pixels.
            if (frame.opacity > 0) region += frame.transform.mapRect(QRectF(item->widgetRect())).toAlignedRect();
        }
    }
    return region;
}

bool SpringStack::isAnimating() const {
    return std::any_of(m_items.begin(), m_items.end(),
                       [](const auto& item) { return !item->inPlace() || item->y.isMoving(); });
}

QSize SpringStack::sizeHint() const {
    int w = 0, h = 0;
    bool first = true;
    for (const auto& item : m_items) {
        // Leaving parts take no room, so the hint is that of the new content as soon as setParts()
        // returns.
        if (item->leaving || !item->widget) continue;
        const QSize hint = item->widget->sizeHint().shrunkBy(item->bleed);
        w = std::max(w, hint.width());
        h += hint.height() + (first ? 0 : item->gapBefore);
        first = false;
    }
    return QSize(w + m_margins.left() + m_margins.right(), h + m_margins.top() + m_margins.bottom());
}

void SpringStack::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& item : m_items) {
        // Parts in place are child widgets and paint themselves, above anything drawn here.
        if (item->inPlace() || item->snapshot.isNull() || !item->presence.isVisible()) continue;
        const TransitionFrame frame = item->presence.frame(item->rect());
        if (frame.opacity <= 0) continue;
        painter.save();
        painter.setOpacity(frame.opacity);
        // Combined with the painter's own transform rather than replacing it.
        painter.setTransform(frame.transform, true);
        painter.drawPixmap(item->widgetRect(), item->snapshot);
        painter.restore();
    }
}

void SpringStack::resizeEvent(QResizeEvent*) {
    // The parts on their way keep travelling, towards places measured in the new size; the others move at once.
    relayout(m_lastAnimation, true);
}

}  // namespace glimmet
