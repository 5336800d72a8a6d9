/*
 * Shows a row of tab buttons on glass, with a highlight that slides behind the selected one.
 * setTabs() creates or refreshes the buttons, then layOut() places them and sends the highlight's
 * left edge and width to the selected frame. Each step of those two values schedules a repaint,
 * and paintEvent() draws the highlight under the child buttons. A click only asks the studio to
 * browse; the selection moves when setTabs() is next called with the new page.
 */
#include "workspace/GallerySwitcher.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/KitAccessibility.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "studio/Studio.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {
// The row height is the tab height plus the padding above and below: 28 + 2 * 3 = 34.
constexpr qreal kRowHeight = 34, kPadding = 3, kSpacing = 3;
constexpr qreal kTabHeight = 28, kTabSides = 10, kLabelSpacing = 5;
constexpr qreal kBadgePadding = 5, kBadgeMinimum = 17;

QFont titleFont(const QPaintDevice* device) { return KitFont::font(12.5, QFont::DemiBold, device); }
QFont badgeFont(const QPaintDevice* device) { return KitFont::font(10.5, QFont::Bold, device); }
QColor secondary() { return withOpacity(Qt::white, 0.55); }
QColor primary() { return withOpacity(Qt::white, 0.92); }
}  // namespace

// The tab

GalleryTabButton::GalleryTabButton(const GalleryTab& tab, QWidget* parent)
    : GlassButtonBase({.disabledOpacity = 1, .tactile = true, .animateHover = false}, parent) {
    KitAccessibility::manage(this);
    setTab(tab);
}

void GalleryTabButton::setTab(const GalleryTab& tab) {
    // m_tab starts as a default tab, so equality alone could skip the constructor's call. The
    // still empty accessible name lets that call through.
    if (tab == m_tab && !accessibleName().isEmpty()) return;
    m_tab = tab;
    setToolTip(tab.help);
    // The accessible name carries the plain number, as in "Shelf, 120", whatever the badge shows.
    setAccessibleName(tab.count >= 1 ? tab.title + QStringLiteral(", ") + QString::number(tab.count) : tab.title);
    updateGeometry();
    update();
}

void GalleryTabButton::setSelected(bool selected) {
    if (selected == m_selected) return;
    m_selected = selected;
    update();
}

// An absent badge gives an invalid size, which callers detect with isEmpty(). The width never
// drops below the height: text 6 wide needs 16 and is raised to 17, while text 14 wide gives 24.
QSizeF GalleryTabButton::badgeSize() const {
    const std::optional<QString> text = headerRules::countBadge(m_tab.count);
    if (!text) return {};
    const qreal width = monospacedDigitsWidth(badgeFont(this), *text) + 2 * kBadgePadding;
    return {std::max(kBadgeMinimum, width), kBadgeMinimum};
}

QSize GalleryTabButton::sizeHint() const {
    // Must add up the same parts as paintLabel(). A title 40 wide with a badge of 17 needs 40 + 20
    // + 5 + 17 = 82.
    qreal width = QFontMetricsF(titleFont(this)).horizontalAdvance(m_tab.title) + 2 * kTabSides;
    const QSizeF badge = badgeSize();
    if (!badge.isEmpty()) width += kLabelSpacing + badge.width();
    return {int(std::ceil(width)), int(kTabHeight)};
}

QPainterPath GalleryTabButton::hitShape() const { return capsulePath(QRectF(rect())); }

void GalleryTabButton::paintLabel(QPainter& painter, const QRectF& bounds) {
    const QFont font = titleFont(this);
    const qreal titleWidth = QFontMetricsF(font).horizontalAdvance(m_tab.title);
    const QSizeF badge = badgeSize();
    const qreal content = titleWidth + (badge.isEmpty() ? 0 : kLabelSpacing + badge.width());
    // Title, gap and badge are centred as one block, so a tab without a badge has its title in the
    // middle.
    qreal x = bounds.center().x() - content / 2;
    painter.setFont(font);
    painter.setPen(m_selected ? primary() : secondary());
    // The rectangle is one wider than the measured title, but x advances by the title width alone,
    // so the badge does not shift.
    painter.drawText(QRectF(x, bounds.top(), titleWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_tab.title);
    if (badge.isEmpty()) return;
    x += titleWidth + kLabelSpacing;
    const QRectF badgeRect(x, bounds.center().y() - badge.height() / 2, badge.width(), badge.height());
    painter.fillPath(capsulePath(badgeRect), m_selected ? GlimmetColor::amber() : withOpacity(Qt::white, 0.13));
    painter.setFont(badgeFont(this));
    painter.setPen(m_selected ? GlimmetColor::amberInk() : secondary());
    // The optional holds a value here, because a missing badge text would have given an empty size
    // and returned above.
    drawMonospacedDigits(painter, badgeRect, *headerRules::countBadge(m_tab.count), Qt::AlignHCenter);
}

// The switcher

const Animation& GallerySwitcher::slideAnimation() {
    static const Animation animation = Animation::spring(0.24, 0.84);
    return animation;
}

GallerySwitcher::GallerySwitcher(Studio& studio, bool reduceMotion, QWidget* parent)
    : QWidget(parent), m_studio(studio), m_reduceMotion(reduceMotion), m_left(0, this), m_width(0, this) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_left, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
    connect(&m_width, &AnimatedValue::valueChanged, this, qOverload<>(&QWidget::update));
}

void GallerySwitcher::setTabs(const QList<GalleryTab>& tabs, Page page) {
    const bool first = m_buttons.isEmpty();
    // Compared before m_page is overwritten. Only a change of page, or a slide already running,
    // animates the highlight; the first fill places it directly.
    const bool moved = page != m_page;
    m_page = page;
    // The click handler holds this guarded pointer, so a click after the studio is gone does
    // nothing.
    QPointer<Studio> studio(&m_studio);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        if (i >= m_buttons.size()) {
            auto* button = new GalleryTabButton(tabs[i], this);
            // The target is captured once, when the button is made, and later calls reuse buttons
            // by position. Callers must therefore keep the same targets in the same order.
            const Page target = tabs[i].target;
            connect(button, &QAbstractButton::clicked, this, [studio, target] {
                if (studio) studio->browse(target);
            });
            // A child added to a widget that is already visible stays hidden until it is shown.
            button->show();
            m_buttons.append(button);
        }
        m_buttons[i]->setTab(tabs[i]);
        m_buttons[i]->setSelected(tabs[i].target == page);
    }
    updateGeometry();
    // A refresh while the highlight slides keeps it sliding.
    layOut(!first && (moved || m_left.isMoving()));
}

QSize GallerySwitcher::sizeHint() const {
    qreal width = 2 * kPadding;
    // Spacing goes between tabs only: widths of 80, 70 and 60 give 6 + 80 + 73 + 63 = 222.
    for (qsizetype i = 0; i < m_buttons.size(); ++i) width += m_buttons[i]->sizeHint().width() + (i ? kSpacing : 0);
    return {int(std::ceil(width)), int(kRowHeight)};
}

void GallerySwitcher::layOut(bool animated) {
    qreal x = kPadding;
    std::optional<QRectF> selected;
    for (GalleryTabButton* button : m_buttons) {
        const QSize size = button->sizeHint();
        // Dividing by 2.0 keeps the half pixel. The button is rounded to whole pixels, while the
        // highlight follows the unrounded frame.
        const QRectF frame(x, (height() - size.height()) / 2.0, size.width(), size.height());
        button->setGeometry(frame.toRect());
        if (button->isSelected()) selected = frame;
        x += size.width() + kSpacing;
    }
    // With no tab selected the highlight keeps its last place and width.
    if (!selected) return;
    const Animation animation = animated && !m_reduceMotion ? slideAnimation() : Animation::none();
    m_left.animateTo(selected->left(), animation);
    m_width.animateTo(selected->width(), animation);
    update();
}

QRectF GallerySwitcher::highlight() const {
    return {m_left.value(), (height() - kTabHeight) / 2, m_width.value(), kTabHeight};
}

// A resize during a slide goes on with the spring towards the new frame; at rest the highlight is
// placed without one.
void GallerySwitcher::resizeEvent(QResizeEvent*) { layOut(m_left.isMoving()); }

void GallerySwitcher::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(0, (height() - kRowHeight) / 2, width(), kRowHeight);
    GlassSurface::paint(painter, row, glassColors(std::nullopt), std::nullopt);
    // The width starts at 0 and stays there until a tab is first selected, so no highlight is
    // drawn before that.
    if (m_width.value() > 0) painter.fillPath(capsulePath(highlight()), withOpacity(Qt::white, 0.16));
}

}  // namespace glimmet
