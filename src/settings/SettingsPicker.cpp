/*
 * Replaces both the face and the popup of a combo box while leaving items and current index to
 * QComboBox. Opening builds a fresh menu from the items; a choice sets the index and emits the
 * signal by hand, and closing deletes the menu. The menu pointer doubles as the open state: it
 * blocks a second popup and makes the capsule paint as pressed until the menu is destroyed.
 */
#include "settings/SettingsPicker.h"

#include "kit/ActionButtonLook.h"
#include "kit/DestructiveMenuStyle.h"
#include "kit/KitFont.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace glimmet {

namespace {

const ActionButtonMeasures kMeasures = actionButtonMeasures(true, false);
constexpr qreal kChevron = 7;
constexpr qreal kChevronGap = 8;

// Two open strokes mirrored about the centre. Each is 2 * 3.5 / 1.4 = 5 wide and 2.5 high and
// starts 1.5 from the middle, so the pair spans 8 in height before the pen's width.
void paintChevrons(QPainter& painter, const QPointF& centre, const QColor& color) {
    QPainterPath path;
    const qreal half = kChevron / 2, rise = 2.5;
    path.moveTo(centre + QPointF(-half / 1.4, -1.5));
    path.lineTo(centre + QPointF(0, -1.5 - rise));
    path.lineTo(centre + QPointF(half / 1.4, -1.5));
    path.moveTo(centre + QPointF(-half / 1.4, 1.5));
    path.lineTo(centre + QPointF(0, 1.5 + rise));
    path.lineTo(centre + QPointF(half / 1.4, 1.5));
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

}  // namespace

SettingsPicker::SettingsPicker(QWidget* parent) : QComboBox(parent) {
    setFont(KitFont::font(kMeasures.titleFontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without this attribute Qt sends no HoverEnter or HoverLeave, and event() would never set
    // m_hovered.
    setAttribute(Qt::WA_Hover);
}

// Measures every item rather than the current one, so the picker keeps its width when the choice
// changes. A widest title of 60 gives 60 + 8 + 7 = 75 plus the padding on both sides, rounded up
// so that no fraction is cut off.
QSize SettingsPicker::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (int i = 0; i < count(); ++i) widest = std::max(widest, metrics.horizontalAdvance(itemText(i)));
    return QSize(int(std::ceil(widest + kChevronGap + kChevron + 2 * kMeasures.horizontalPadding)),
                 int(std::ceil(kMeasures.height)));
}

void SettingsPicker::showPopup() {
    if (m_menu || count() == 0) return;
    m_menu = new QMenu(this);
    // Closing deletes the menu through the event loop, so m_menu stays set until the destroyed
    // handler below clears it.
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    DestructiveMenuStyle::install(m_menu, settingsScheme(palette()) == SettingsScheme::dark
                                              ? DestructiveMenuStyle::darkPalette()
                                              : DestructiveMenuStyle::lightPalette());
    auto* group = new QActionGroup(m_menu);
    for (int i = 0; i < count(); ++i) {
        // A menu reads a single ampersand as a shortcut mark, so "Salt & Pepper" has to be passed
        // as "Salt && Pepper". The item's own text is not changed.
        QAction* action = m_menu->addAction(QString(itemText(i)).replace(u'&', QStringLiteral("&&")));
        action->setCheckable(true);
        action->setChecked(i == currentIndex());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] {
            setCurrentIndex(i);
            // setCurrentIndex does not emit activated, which stands for a user's choice. Emitting
            // it here also reports picking the entry that was already current.
            emit activated(i);
        });
    }
    connect(m_menu, &QObject::destroyed, this, [this] {
        m_menu = nullptr;
        update();
    });
    m_menu->popup(mapToGlobal(QPoint(0, height() + 2)));
}

void SettingsPicker::hidePopup() {
    // Closing is enough, as the destroyed handler does the clearing and the repaint.
    if (m_menu) m_menu->close();
}

void SettingsPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(kActionButtonDisabledOpacity);
    SettingsButton::paintCapsule(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), palette(), m_hovered,
                                 m_menu != nullptr);
    const QColor ink = SettingsStyle::primary(settingsScheme(palette()));
    const QRectF inner = QRectF(rect()).adjusted(kMeasures.horizontalPadding, 0, -kMeasures.horizontalPadding, 0);
    painter.setFont(font());
    painter.setPen(ink);
    // The text ends before the gap and the chevrons, and is elided if a layout makes the picker
    // narrower than its hint.
    const QRectF textRect = inner.adjusted(0, 0, -(kChevronGap + kChevron), 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QFontMetricsF(font()).elidedText(currentText(), Qt::ElideRight, textRect.width()));
    paintChevrons(painter, QPointF(inner.right() - kChevron / 2, inner.center().y()),
                  SettingsStyle::secondary(settingsScheme(palette())));
}

bool SettingsPicker::event(QEvent* event) {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hovered = event->type() == QEvent::HoverEnter;
        update();
    }
    // Hover events still go on to the combo box, which does its own handling of them.
    return QComboBox::event(event);
}

}  // namespace glimmet
