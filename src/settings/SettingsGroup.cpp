/*
 * Lays out a heading above a painted card and keeps the card's dividers in step with which rows
 * are hidden. Adding a row wraps it in a padded frame with a divider before it and records the
 * three as a slot. The group then watches the row's events, and whenever the row is shown or
 * hidden it goes through all slots again. Card and dividers look up the scheme each time they
 * paint; the icon stores its colour and has to be told when the palette changes.
 */
#include "settings/SettingsGroup.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitAccessibility.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr qreal kCardRadius = 17, kStrokeOpacity = 0.065;
constexpr int kCardPaddingX = 16, kHeadingGlyph = 17;

class Divider : public QWidget {
public:
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), SettingsStyle::divider(settingsScheme(palette())));
    }
};

}  // namespace

// Only paints the background; the rows sit in the layout the group installs on it.
class SettingsGroup::Card : public QWidget {
public:
    Card() { setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        painter.fillPath(continuousRoundedRectPath(bounds, kCardRadius),
                         SettingsStyle::cardFill(settingsScheme(palette())));
        // A stroke along the inside edge: a one-point line half a point in.
        painter.strokePath(continuousRoundedRectPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius - 0.5),
                           QPen(cardStroke(palette()), 1));
    }
};

// m_card has to stay declared before m_rows, because members are initialised in that order and the
// layout is built on the card.
SettingsGroup::SettingsGroup(const QString& title, GlimmetGlyph glyph, int rowPadding, QWidget* parent)
    : QWidget(parent),
      m_icon(new GlimmetIcon(glyph, kHeadingGlyph)),
      m_title(new SettingsText(title, SettingsStyle::headline(), SettingsText::Tone::primary, true)),
      m_card(new Card),
      m_rows(new QVBoxLayout(m_card)),
      m_rowPadding(rowPadding) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    KitAccessibility::hide(m_icon);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(4, 0, 0, 0);
    heading->setSpacing(7);
    heading->addWidget(m_icon, 0, Qt::AlignVCenter);
    heading->addWidget(m_title, 0, Qt::AlignVCenter);
    heading->addStretch();
    column->addLayout(heading);
    column->addWidget(m_card);
    m_rows->setContentsMargins(kCardPaddingX, 0, kCardPaddingX, 0);
    m_rows->setSpacing(0);
    // No palette change event is certain to follow construction, so the first icon colour is set
    // here.
    followScheme();
}

QString SettingsGroup::title() const { return m_title->text(); }

QColor SettingsGroup::cardStroke(const QPalette& palette) {
    return withOpacity(SettingsStyle::primary(settingsScheme(palette)), kStrokeOpacity);
}

// The row is moved into its frame before updateSlots reads its state, so one hidden beforehand
// shows neither padding nor divider. Slots keep plain pointers and are not removed, so a row must
// live as long as its group.
void SettingsGroup::addRow(QWidget* row) {
    auto* divider = new Divider;
    auto* frame = new QWidget;
    auto* padding = new QVBoxLayout(frame);
    padding->setContentsMargins(0, m_rowPadding, 0, m_rowPadding);
    padding->setSpacing(0);
    padding->addWidget(row);
    m_rows->addWidget(divider);
    m_rows->addWidget(frame);
    m_slots.append({divider, frame, row});
    row->installEventFilter(this);
    updateSlots();
}

QList<QWidget*> SettingsGroup::rows() const {
    QList<QWidget*> rows;
    for (const Slot& slot : m_slots) rows.append(slot.row);
    return rows;
}

int SettingsGroup::visibleDividerCount() const {
    int count = 0;
    // isHidden tells a widget's own flag, so the count also holds while the group itself is not on
    // screen.
    for (const Slot& slot : m_slots) count += !slot.divider->isHidden();
    return count;
}

bool SettingsGroup::eventFilter(QObject* watched, QEvent* event) {
    // The ToParent events arrive even when an ancestor is hidden, which plain show and hide events
    // do not.
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) updateSlots();
    return QWidget::eventFilter(watched, event);
}

void SettingsGroup::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) followScheme();
}

// The first shown row gets no divider: with rows A, B and C and A hidden, B has none and C has
// one. The frame is hidden rather than the row, which leaves the row's own flag to the caller and
// does not set off the event filter again.
void SettingsGroup::updateSlots() {
    bool first = true;
    for (const Slot& slot : m_slots) {
        const bool shown = !slot.row->isHidden();
        slot.frame->setHidden(!shown);
        slot.divider->setHidden(!shown || first);
        if (shown) first = false;
    }
}

void SettingsGroup::followScheme() { m_icon->setColor(SettingsStyle::headingGlyph(settingsScheme(palette()))); }

}  // namespace glimmet
