/*
 * Paints one card of the grid from a cached picture and runs its hover, entry, exit and menu. A
 * thought enters through setThought, which derives badges, drag id, thumbnail path and accessible
 * name before refresh. Changes to the content go through invalidate, which empties the cache; draw
 * fills it again, from an idle timer or from paintEvent, whichever comes first. Hover scale and
 * presence are applied while the finished picture is copied, so their animation frames need no new
 * content. The hovered id lives in the view and the selection in the studio, so each card compares
 * its own id with theirs.
 */
#include "gallery/ShelfCard.h"

#include "gallery/CardLook.h"
#include "gallery/DragSource.h"
#include "gallery/ShelfView.h"
#include "kit/Animator.h"
#include "kit/ContinuousShapes.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "kit/Spinner.h"
#include "platform/SafeName.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace glimmet {

namespace {

constexpr qreal kColumnSpacing = 7;
constexpr qreal kTextInset = 3;
constexpr qreal kTitleSpacing = 4;
constexpr qreal kRowSpacing = 7;
constexpr qreal kBadgeGlyph = 14;
constexpr qreal kSpinnerSide = 12;
constexpr qreal kThumbnailRadius = 10;
constexpr qreal kCapsuleInset = 6;
constexpr qreal kCheckGlyph = 18;
constexpr qreal kCheckPadding = 3;
constexpr qreal kCheckInset = 11;

QFont titleFont() { return KitFont::font(13, QFont::DemiBold); }
QFont detailFont() { return KitFont::font(11.5, QFont::Medium); }
QFont capsuleFont() { return KitFont::font(11, QFont::DemiBold); }

qreal titleHeight() { return QFontMetricsF(titleFont()).height(); }
// The detail row also holds badge glyphs 14 points high, so it is never lower than they are, even
// when the font is.
qreal detailHeight() { return std::max(QFontMetricsF(detailFont()).height(), kBadgeGlyph); }

// The card's fill and its border, which lies inside the shape and takes no clicks: the same for every
// card of a state and size, so drawn once per density and shared, not filled and stroked per card.
struct Chrome {
    QPixmap fill;
    QPixmap border;
};

// The reference points into the static map, and a later call may clear that map, so use it before
// calling again and do not store it.
const Chrome& chrome(const cardLook::Frame& frame, QSizeF size, qreal ratio) {
    using Key = std::tuple<QRgb, int, int, int, int, int>;
    static std::map<Key, Chrome> made;
    // Fractions are rounded to whole numbers so that tiny floating-point differences still find
    // the same entry: a border width of 1.5 becomes 150 and a density of 1.25 becomes 80.
    const Key key{frame.border.rgba(),
                  int(std::lround(frame.fillOpacity * 1000)),
                  int(std::lround(frame.borderWidth * 100)),
                  int(std::lround(size.width() * 64)),
                  int(std::lround(size.height() * 64)),
                  int(std::lround(ratio * 64))};
    if (const auto found = made.find(key); found != made.end()) return found->second;
    // A grid holds one size of card; sizes of past widths go.
    if (made.size() >= 32) made.clear();
    const auto layer = [&](const std::function<void(QPainter&)>& draw) {
        QPixmap pixmap((size * ratio).toSize());
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return pixmap;
    };
    const QRectF bounds(QPointF(0, 0), size);
    Chrome layers;
    layers.fill = layer([&](QPainter& painter) {
        painter.fillPath(continuousRoundedRectPath(bounds, ShelfCard::kRadius),
                         QColor::fromRgbF(1, 1, 1, float(frame.fillOpacity)));
    });
    layers.border = layer([&](QPainter& painter) {
        // A stroke is centred on its path, so the path moves in by half the width: a border of 1.5
        // is drawn 0.75 inside and its outer edge meets the bounds. The radius shrinks by the same
        // amount to keep the corners parallel.
        const qreal inset = frame.borderWidth / 2;
        painter.setPen(QPen(frame.border, frame.borderWidth));
        painter.drawPath(
            continuousRoundedRectPath(bounds.adjusted(inset, inset, -inset, -inset), ShelfCard::kRadius - inset));
    });
    return made.emplace(key, std::move(layers)).first->second;
}

const Animation& hoverSpring() {
    static const Animation spring = Animation::spring(0.22, 0.78);
    return spring;
}

}  // namespace

ShelfCard::ShelfCard(Studio& studio, ShelfView& view, const Thought& thought, QWidget* parent)
    : DragSource(parent), m_studio(&studio), m_view(view) {
    // One element for the whole card: a button named by the card's title, selected with the card.
    KitAccessibility::manageButton(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setStudio(&studio);
    setQuick(false);
    // A new thumbnail changes the content and so drops the cached pictures. The hover and presence
    // values below change how the picture is placed, so a plain update is enough for them.
    connect(&m_thumbnail, &ThumbnailPicture::changed, this, &ShelfCard::invalidate);
    connect(&m_hover, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_presence, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    for (AnimatedValue* coordinate : {&m_x, &m_y})
        connect(coordinate, &AnimatedValue::valueChanged, this, &ShelfCard::placeChanged);
    setThought(thought);
}

ShelfCard::~ShelfCard() {
    // The ticker's callback uses this card, so it is taken off the animator before the card's
    // members go.
    if (m_ticker && m_hover.animator()) m_hover.animator()->removeTicker(m_ticker);
}

qreal ShelfCard::height() {
    // Must add up to the same rows that paintContent lays out from top to bottom. The kOverflow
    // margin is not part of the sum; cardRect takes it off the widget.
    return kPadding + kThumbnailHeight + kColumnSpacing + titleHeight() + kTitleSpacing + detailHeight() + kPadding;
}

QString ShelfCard::thumbnailPath(const QString& root, const Thought& thought) {
    if (thought.files.isEmpty()) return {};
    // The name comes from the thought's data, so it must pass as a bare file name before it is
    // joined to the root; otherwise the path is empty.
    const std::optional<QString> name = bareFileName(thought.files.first());
    if (!name) return {};
    return root + u'/' + *name;
}

void ShelfCard::setThought(const Thought& thought) {
    m_thought = thought;
    if (!m_studio) return;
    // Read before the accessible name is set below, because the title depends on the badges.
    // updateBadges asks again later and picks up what has changed since.
    m_badges = m_studio->shelf().badges(m_thought, ThoughtShelf::BadgeRead::inBackground);
    // A thought without files (a damaged manifest) keeps a card of its own id, with nothing to drag.
    setId(m_thought.files.isEmpty() ? QUuid() : m_thought.id);
    const QString path = thumbnailPath(m_studio->shelf().root(), m_thought);
    // The missing picture shows for a path that can't be named: the load refuses the empty path.
    m_thumbnail.setPath(path);
    setAccessibleName(title());
    refresh();
}

void ShelfCard::updateBadges() {
    if (!m_studio) return;
    const CaptureBadges badges = m_studio->shelf().badges(m_thought, ThoughtShelf::BadgeRead::inBackground);
    // Equal badges end here, so asking again costs no redraw when nothing changed.
    if (badges == m_badges) return;
    m_badges = badges;
    setAccessibleName(title());
    refresh();
}

QString ShelfCard::title() const { return cardLook::title(m_thought, m_badges); }

bool ShelfCard::preparing() const {
    if (!m_studio) return false;
    const QSet<QString>& running = m_studio->shelf().preparing();
    // One file in the running set is enough for the whole card to count as preparing; a thought
    // without files never does.
    return std::any_of(m_thought.files.begin(), m_thought.files.end(),
                       [&](const QString& file) { return running.contains(file); });
}

void ShelfCard::refresh() {
    // Assistive technology hears the same rule the painting uses: a picked card counts as
    // selected, and so does the card holding the focus.
    if (m_studio)
        KitAccessibility::setSelected(
            this, m_studio->picked().contains(m_thought.id) || m_studio->selected() == m_thought.id);
    updateSpinner();
    updateHover();
    invalidate();
}

void ShelfCard::invalidate() {
    // Both pictures must go. draw checks only density and size, so one left behind would be taken
    // as current and show the old content.
    m_drawn.fill(QPixmap());
    update();
    // The picture is drawn when the loop next idles, between frames, at the density the grid's cards
    // last landed in: a card made for the row beyond the edge, or one whose picture just came, then costs
    // its frame only the copy of the picture. A paint that comes first draws it there, as before.
    if (m_drawPending) return;
    // Several changes in one pass of the event loop share a single timer. The flag is cleared
    // before drawing, so a later change can ask again.
    m_drawPending = true;
    QTimer::singleShot(0, this, [this] {
        m_drawPending = false;
        // The state is checked when the timer fires, as the card may have been hidden or begun to
        // leave since. The card is the timer's context object, so the call is dropped if the card
        // is deleted first.
        if (isVisible() && !m_leaving && m_studio) draw(m_view.cardRatio());
    });
}

const Animation& ShelfCard::listSpring() {
    static const Animation spring = Animation::spring(0.24, 0.85);
    return spring;
}

void ShelfCard::enter() {
    // Starts from nothing even if the card was already present, so the entry runs in full:
    // paintEvent turns 0...1 into opacity and into a scale from 0.9 to 1.
    m_presence.set(0);
    m_presence.animateTo(1, listSpring());
}

void ShelfCard::leave() {
    if (m_leaving) return;
    // Guards against a second call and stops the idle drawing. The null id makes the inherited
    // mouse handlers do nothing, so a card on its way out can be neither opened nor dragged.
    m_leaving = true;
    setId(QUuid());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Lets go of the shared hover, which would otherwise go on naming a card that is leaving.
    if (m_view.hoveredID() == m_thought.id) m_view.setHoveredID(QUuid());
    connect(&m_presence, &AnimatedValue::settled, this, &QObject::deleteLater);
    m_presence.animateTo(0, listSpring());
    // When nothing is left to animate, the card goes at once and does not wait for the settled
    // signal. Asking twice for deleteLater still deletes once.
    if (!m_presence.isMoving()) {
        hide();
        deleteLater();
    }
}

void ShelfCard::setPlace(QPointF at) {
    m_x.set(at.x());
    m_y.set(at.y());
    // Emitted even when neither coordinate changed, so the receiver places the card after each
    // call. slideTo does the same before its first animated step.
    emit placeChanged();
}

void ShelfCard::slideTo(QPointF at) {
    m_x.animateTo(at.x(), listSpring());
    m_y.animateTo(at.y(), listSpring());
    emit placeChanged();
}

void ShelfCard::updateHover() {
    // Compares with the view's single hovered id, so when it moves to another card each card's own
    // update sends the two springs opposite ways.
    const bool hovered = m_view.hoveredID() == m_thought.id;
    m_hover.animateTo(hovered ? 1 : 0, hoverSpring());
}

void ShelfCard::updateSpinner() {
    Animator* animator = m_hover.animator();
    // Without an animator there is nothing to tick, and the spinner is drawn at the last time it
    // was given.
    if (!animator) return;
    // A hidden card needs no steps, so showEvent and hideEvent call this again. A ticker of 0
    // means none is running, which keeps repeated calls from adding a second one.
    const bool spinning = preparing() && isVisible();
    if (spinning && !m_ticker) {
        m_ticker = animator->addTicker(this, [this](double now) {
            // The whole card draws again for a spinner step, not for every frame between steps.
            const bool stepped = spinnerStep(now) != spinnerStep(m_spinnerTime);
            m_spinnerTime = now;
            if (stepped) invalidate();
        });
    } else if (!spinning && m_ticker) {
        animator->removeTicker(m_ticker);
        m_ticker = 0;
    }
}

// The widget is larger than the card by kOverflow on each side. Painting is clipped to the widget,
// so the card can grow on hover only as far as this margin allows.
QRectF ShelfCard::cardRect() const { return QRectF(rect()).adjusted(kOverflow, kOverflow, -kOverflow, -kOverflow); }

void ShelfCard::enterEvent(QEnterEvent*) { m_view.setHoveredID(m_thought.id); }

void ShelfCard::leaveEvent(QEvent*) {
    // Clears the hover only if it is still this card's, so a neighbour that has already taken it
    // keeps it.
    if (m_view.hoveredID() == m_thought.id) m_view.setHoveredID(QUuid());
}

void ShelfCard::showEvent(QShowEvent* event) {
    DragSource::showEvent(event);
    // A card made before its view showed starts its spinner now.
    updateSpinner();
}

void ShelfCard::hideEvent(QHideEvent* event) {
    DragSource::hideEvent(event);
    // A card hides as it goes; its pictures need not wait for it.
    m_drawn.fill(QPixmap());
    m_thumbnail.hidden();
    updateSpinner();
}

void ShelfCard::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_studio) return;
    event->accept();
    // The menu is a child of the card and exec runs its own event loop, in which the card may be
    // deleted. The guarded pointer then turns null and the delete below does nothing.
    const QPointer<QMenu> menu = makeContextMenu(this);
    menu->exec(event->globalPos());
    // Nothing when the card, and its menu with it, went while the menu was open.
    delete menu.data();
}

QMenu* ShelfCard::makeContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    DestructiveMenuStyle::install(menu);
    if (!m_studio) return menu;
    for (const cardLook::MenuItem& item : cardLook::menu(m_studio->page())) {
        if (item.action == cardLook::MenuAction::divider) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(item.text);
        DestructiveMenuStyle::markDestructive(action, item.destructive);
        // The item is captured by value because the list it comes from is gone once the loop ends,
        // long before an entry is chosen.
        connect(action, &QAction::triggered, this, [this, item] { runMenuItem(item); });
    }
    return menu;
}

void ShelfCard::runMenuItem(const cardLook::MenuItem& item) {
    if (!m_studio) return;
    Studio& studio = *m_studio;
    const QUuid id = m_thought.id;
    // Copy, for example, works on the studio's selection: from a picked card it takes the whole
    // group, from an unpicked one that card is selected first. Opening and deleting pass the id
    // themselves and leave the selection alone.
    if (item.selectsFirst && !studio.picked().contains(id)) studio.selectCard(id, false, false);
    switch (item.action) {
        case cardLook::MenuAction::saveToShelf:
        case cardLook::MenuAction::restoreToShelf: studio.saveToShelf(); break;
        case cardLook::MenuAction::copy: studio.shareAndCollapse(std::nullopt, true, false); break;
        case cardLook::MenuAction::openInEditor: studio.open(id, false, 0); break;
        case cardLook::MenuAction::showInFinder: studio.revealInFinder(); break;
        // Both entries make the same call with this card's id alone, even when it belongs to a
        // picked group.
        case cardLook::MenuAction::moveToTrash:
        case cardLook::MenuAction::deletePermanently: studio.deleteThoughts({id}); break;
        case cardLook::MenuAction::divider: break;
    }
}

void ShelfCard::accessibilityPress() {
    // Nothing for a card a click can't open either (a thought without files).
    if (m_studio && !DragSource::id().isNull()) m_studio->open(m_thought.id, false, 0);
}

void ShelfCard::paintEvent(QPaintEvent*) {
    if (!m_studio) return;
    QPainter painter(this);
    // The card is drawn once into a picture and moved as one while the grid scrolls; anything it
    // shows changing draws it again. The picture has the density its pixels land in: the screen's, or
    // a render target's own, which would otherwise scale it on every frame; one picture is kept for
    // each of the last two. Passing scales (a transition) round up, so they draw nothing again.
    const QTransform& device = painter.deviceTransform();
    // The length of the transformed horizontal unit vector, which gives the scale even if the
    // target is rotated.
    const qreal landing = std::hypot(device.m11(), device.m12());
    const qreal screen = devicePixelRatioF();
    // On a screen of density 1.5, a landing of 1.5 is kept as it is, while 1.6 rounds up to 2. The
    // clamp bounds the picture's memory at four times the card's size each way.
    const qreal ratio = std::clamp(std::abs(landing - screen) < 0.01 ? screen : std::ceil(landing), 1.0, 4.0);
    // Remembered in the view so that cards drawn from the idle timer, which have no painter to
    // ask, use the density of the last paint.
    m_view.setCardRatio(ratio);
    draw(ratio);
    const QRectF bounds = cardRect();
    // Clamped because a spring can overshoot and opacity must stay within 0...1. At presence 0.5
    // without hover the card is half opaque at scale 0.95.
    const qreal presence = std::clamp(m_presence.value(), 0.0, 1.0);
    // Hover and entry scale the whole card about its centre.
    const qreal scale = (1 + (kHoverScale - 1) * m_hover.value()) * (0.9 + 0.1 * presence);
    painter.setOpacity(presence);
    if (scale != 1) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(bounds.center());
        painter.scale(scale, scale);
        painter.translate(-bounds.center());
    }
    painter.drawPixmap(QPointF(0, 0), m_drawn[0]);
}

void ShelfCard::draw(qreal ratio) {
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    const auto fits = [&](const QPixmap& p) {
        return !p.isNull() && p.devicePixelRatio() == ratio && p.size() == pixels;
    };
    if (fits(m_drawn[0])) return;
    // Slot 0 is the current picture and slot 1 the one before. If 2 is held and 1 is asked for,
    // the swap keeps 2 in slot 1; slot 0 is then reused if it fits, or else drawn anew, dropping
    // the older picture.
    std::swap(m_drawn[0], m_drawn[1]);
    if (fits(m_drawn[0])) return;
    m_drawn[0] = QPixmap(pixels);
    m_drawn[0].setDevicePixelRatio(ratio);
    m_drawn[0].fill(Qt::transparent);
    QPainter content(&m_drawn[0]);
    paintContent(content);
}

void ShelfCard::paintContent(QPainter& painter) {
    Studio& studio = *m_studio;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF bounds = cardRect();
    const QPointF origin = bounds.topLeft();
    const bool picked = studio.picked().contains(m_thought.id);
    const bool selected = picked || studio.selected() == m_thought.id;
    const bool hovered = m_view.hoveredID() == m_thought.id;
    const int pickedCount = int(studio.picked().size());
    const cardLook::Frame frame = cardLook::frame(cardLook::state(picked, selected, hovered, pickedCount));

    // The density is read from the picture being painted, so draw must have created slot 0 before
    // this runs.
    const Chrome& layers = chrome(frame, bounds.size(), m_drawn[0].devicePixelRatio());
    painter.drawPixmap(origin, layers.fill);

    const QRectF thumb(origin + QPointF(kPadding, kPadding), QSizeF(bounds.width() - 2 * kPadding, kThumbnailHeight));
    m_thumbnail.paint(painter, thumb, true, kThumbnailRadius);

    const cardLook::Capsule capsule = cardLook::capsule(m_thought, m_badges);
    if (capsule.content != cardLook::Capsule::Content::none) {
        const QFont font = capsuleFont();
        const qreal contentWidth =
            capsule.content == cardLook::Capsule::Content::count ? monospacedDigitsWidth(font, capsule.text) : 11;
        const qreal contentHeight =
            capsule.content == cardLook::Capsule::Content::count ? QFontMetricsF(font).height() : 11;
        // The padding of 8 at the sides and 4 above and below is taken off again for the inner
        // rectangle. The play glyph of 11 thus gets a capsule 27 wide and 19 high.
        const QSizeF size(contentWidth + 16, contentHeight + 8);
        const QRectF pill(thumb.right() - kCapsuleInset - size.width(), thumb.bottom() - kCapsuleInset - size.height(),
                          size.width(), size.height());
        painter.fillPath(capsulePath(pill), QColor::fromRgbF(0.06f, 0.065f, 0.08f, 0.86f));
        const QRectF inner = pill.adjusted(8, 4, -8, -4);
        if (capsule.content == cardLook::Capsule::Content::count) {
            painter.setPen(Qt::white);
            painter.setFont(font);
            drawMonospacedDigits(painter, inner, capsule.text, Qt::AlignLeft);
        } else {
            GlimmetIcon::paint(painter, inner, GlimmetGlyph::play, Qt::white);
        }
    }

    qreal y = thumb.bottom() + kColumnSpacing;
    const QRectF titleRect(origin.x() + kTextInset + kPadding, y, bounds.width() - 2 * (kPadding + kTextInset),
                           titleHeight());
    painter.setFont(titleFont());
    painter.setPen(Qt::white);
    // A title too long for the row is cut with an ellipsis at its right end, so it cannot run past
    // the card's padding.
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont()).elidedText(title(), Qt::ElideRight, titleRect.width()));
    y = titleRect.bottom() + kTitleSpacing;

    const QRectF row(titleRect.left(), y, titleRect.width(), detailHeight());
    const QFont detail = detailFont();
    const QString time = cardLook::timeText(m_thought, studio.page());
    painter.setFont(detail);
    painter.setPen(GlimmetColor::secondaryLabel());
    const qreal timeWidth = monospacedDigitsWidth(detail, time);
    drawMonospacedDigits(painter, QRectF(row.left(), row.top(), timeWidth, row.height()), time, Qt::AlignLeft);
    // From here x is the left edge of the next badge. Each glyph moves it on by 14 + 7 = 21
    // points, so absent badges leave no gap; the spinner comes last and need not move it.
    qreal x = row.left() + timeWidth + kRowSpacing;
    const auto glyph = [&](GlimmetGlyph which) {
        GlimmetIcon::paint(painter, QRectF(x, row.center().y() - kBadgeGlyph / 2, kBadgeGlyph, kBadgeGlyph), which,
                           GlimmetColor::amber());
        x += kBadgeGlyph + kRowSpacing;
    };
    if (m_badges.hasMarks) glyph(GlimmetGlyph::scribble);
    if (m_badges.hasVoice) glyph(GlimmetGlyph::narrate);
    if (preparing())
        paintSpinner(painter, QRectF(x, row.center().y() - kSpinnerSide / 2, kSpinnerSide, kSpinnerSide), m_spinnerTime,
                     GlimmetColor::secondaryLabel());

    // The same condition that gives the pickedInGroup frame, so tick and amber border appear
    // together. The circle is 18 + 2 × 3 = 24 points across.
    if (picked && pickedCount >= 2) {
        const qreal side = kCheckGlyph + 2 * kCheckPadding;
        const QRectF circle(bounds.right() - kCheckInset - side, bounds.top() + kCheckInset, side, side);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.08f, 0.085f, 0.11f));
        painter.drawEllipse(circle);
        GlimmetIcon::paint(painter, circle.adjusted(kCheckPadding, kCheckPadding, -kCheckPadding, -kCheckPadding),
                           GlimmetGlyph::check, GlimmetColor::amber());
    }

    // Drawn last so that neither the thumbnail nor the tick can cover the border.
    painter.drawPixmap(origin, layers.border);
}

}  // namespace glimmet
