/*
 * Paints a dark card with an icon, two lines of text and key caps, and keeps it in step with the
 * preference and the Option key. Both setters store their flag and go through follow(), which
 * retargets two animated values; their steps trigger repaints, and paintEvent turns the values
 * into offsets, scales and opacities. The texts are not cached but derived again from the two
 * flags wherever they are needed. While shown, the widget filters the application's events to
 * notice key changes.
 */
#include "settings/CopyShortcutPreview.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/Keycap.h"
#include "platform/PlatformText.h"
#include "settings/SettingsStyle.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kPadX = 12, kPadY = 10, kIconW = 42, kIconH = 36, kSpacing = 10, kKeySpacing = 4;
constexpr qreal kTileW = 31, kTileH = 28, kTileRadius = 8, kRadius = 12;
// Scaling from (almost) nothing, as a view that enters by scale does.
constexpr qreal kEntryScale = 0.00001;

}  // namespace

// m_details starts at the resting value for the preference, so the first painting shows the right
// icon without an opening animation. The follow() at the end is still needed for the accessible
// texts.
CopyShortcutPreview::CopyShortcutPreview(bool includeDetails, QWidget* parent)
    : QWidget(parent), m_includeDetails(includeDetails), m_details(includeDetails ? 1 : 0, this), m_option(0, this) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (AnimatedValue* value : {&m_details, &m_option})
        connect(value, &AnimatedValue::valueChanged, this, [this] { update(); });
    follow();
}

QColor CopyShortcutPreview::background() { return QColor::fromRgbF(0.095f, 0.095f, 0.095f, 1.0f); }

void CopyShortcutPreview::setIncludeDetails(bool on) {
    if (on == m_includeDetails) return;
    m_includeDetails = on;
    follow();
}

void CopyShortcutPreview::setOptionDown(bool down) {
    // Key events reach this with an unchanged state for every ordinary letter typed; returning
    // early keeps them from retargeting the animations.
    if (down == m_optionDown) return;
    m_optionDown = down;
    follow();
}

// Must run after either flag changes, since targets and texts are read from the flags as they
// stand. The closing update() is there because title and caption switch at once, not through an
// animated value.
void CopyShortcutPreview::follow() {
    const CopyPreviewTexts t = texts();
    m_details.animateTo(t.details ? 1 : 0, Animation::island());
    m_option.animateTo(m_optionDown ? 1 : 0, Animation::island());
    setAccessibleName(t.title);
    setAccessibleDescription(t.caption);
    update();
}

void CopyShortcutPreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The state of Option at the moment the preview comes up, then every change of it.
    setOptionDown(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    // The flag pairs each installation of the filter with one removal in hideEvent.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

// With the filter gone, Option changes go unnoticed and m_optionDown may grow stale; showEvent
// reads the key afresh to make up for that.
void CopyShortcutPreview::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (m_watching) {
        qApp->removeEventFilter(this);
        m_watching = false;
    }
}

// Installed on the application object, so it sees key events whichever widget has the focus. The
// base call returns false, so the events still reach their receivers.
bool CopyShortcutPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        bool down = key->modifiers() & Qt::AltModifier;
        // The modifiers of an Alt press or release itself are those before it.
        if (key->key() == Qt::Key_Alt) down = event->type() == QEvent::KeyPress;
        setOptionDown(down);
    } else if (event->type() == QEvent::ApplicationStateChange || event->type() == QEvent::WindowActivate) {
        // Option may have changed while another application had the keyboard, and then no key
        // event arrived here, so the state is queried.
        setOptionDown(QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier);
    }
    return QObject::eventFilter(watched, event);
}

// Reserves two key caps even when only one shows, so that the Option cap has room to come in. The
// height takes the taller of icon and text: with text 33 high the icon wins, giving 36 + 2 * 10 =
// 56.
QSize CopyShortcutPreview::sizeHint() const {
    const QFontMetricsF title(SettingsStyle::body(QFont::DemiBold));
    const QFontMetricsF caption(SettingsStyle::callout());
    const qreal text = title.height() + 2 + caption.height();
    const qreal width = kPadX * 2 + kIconW + kSpacing + caption.horizontalAdvance(texts().caption) + kSpacing +
                        2 * Keycap::size(QStringLiteral("↩")).width() + kKeySpacing;
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(kIconH, text) + 2 * kPadY)));
}

// The width may shrink to 200 because paintEvent elides the texts; the height may not.
QSize CopyShortcutPreview::minimumSizeHint() const { return {200, sizeHint().height()}; }

void CopyShortcutPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.fillPath(continuousRoundedRectPath(bounds, kRadius), background());

    const CopyPreviewTexts t = texts();
    const qreal d = m_details.value();
    const QRectF icon(kPadX, (bounds.height() - kIconH) / 2, kIconW, kIconH);
    const QPointF centre = icon.center();

    // Behind the tile, the note that an agent copy adds.
    if (d > 0.0005) {
        // Scale may follow the value past 1, up to 1.2, while opacity stops at 1. At d = 1.1 the
        // note is drawn about a tenth larger and fully opaque.
        const qreal scale = kEntryScale + (1 - kEntryScale) * std::clamp(d, 0.0, 1.2);
        painter.save();
        painter.setOpacity(std::clamp(d, 0.0, 1.0));
        painter.translate(centre + QPointF(8, -3));
        painter.rotate(14);
        painter.scale(scale, scale);
        GlimmetIcon::paint(painter, QRectF(-11.5, -11.5, 23, 23), GlimmetGlyph::note, GlimmetColor::amber());
        painter.restore();
    }
    painter.save();
    // Drawn after the note so that it covers part of it. At d = 0.5 the tile has moved 2.5 to the
    // left and turned 4.5 degrees anticlockwise.
    painter.translate(centre + QPointF(-5 * d, 0));
    painter.rotate(-9 * d);
    const QRectF tile(-kTileW / 2, -kTileH / 2, kTileW, kTileH);
    painter.fillPath(continuousRoundedRectPath(tile, kTileRadius), GlimmetColor::amber());
    GlimmetIcon::paint(painter, QRectF(-10.5, -10.5, 21, 21), GlimmetGlyph::screenshot, GlimmetColor::amberInk());
    painter.restore();

    // Keys at the trailing edge: ⌥ scales in before ↩.
    const QSizeF returnSize = Keycap::size(QStringLiteral("↩"), this);
    const QSizeF optionSize = Keycap::size(platformText(QStringLiteral("⌥")), this);
    const qreal keysRight = bounds.width() - kPadX;
    const QRectF returnKey(keysRight - returnSize.width(), (bounds.height() - returnSize.height()) / 2,
                           returnSize.width(), returnSize.height());
    Keycap::paint(painter, returnKey, QStringLiteral("↩"), Keycap::Style::glass, this);
    const qreal o = m_option.value();
    qreal keysLeft = returnKey.left();
    if (o > 0.0005) {
        // The text gives up room in step with the animation instead of jumping. For a cap 20 wide
        // at o = 0.5 that is (20 + 4) * 0.5 = 12.
        const qreal width = (optionSize.width() + kKeySpacing) * std::clamp(o, 0.0, 1.0);
        const QRectF optionKey(returnKey.left() - kKeySpacing - optionSize.width(),
                               (bounds.height() - optionSize.height()) / 2, optionSize.width(), optionSize.height());
        painter.save();
        painter.setOpacity(std::clamp(o, 0.0, 1.0));
        const qreal scale = kEntryScale + (1 - kEntryScale) * std::max(o, 0.0);
        // Moving the cap's centre to the origin and back makes it grow in place; scaling alone
        // would also drag it across from the widget's corner.
        painter.translate(optionKey.center());
        painter.scale(scale, scale);
        painter.translate(-optionKey.center());
        Keycap::paint(painter, optionKey, platformText(QStringLiteral("⌥")), Keycap::Style::glass, this);
        painter.restore();
        keysLeft -= width;
    }

    const qreal textLeft = icon.right() + kSpacing;
    // In a narrow widget the caps can reach past the start of the text, so the width is held at 0
    // or more.
    const QRectF textRect(textLeft, 0, std::max(0.0, keysLeft - kSpacing - textLeft), bounds.height());
    const QFont titleFont = SettingsStyle::body(QFont::DemiBold);
    const QFont captionFont = SettingsStyle::callout();
    const qreal titleH = QFontMetricsF(titleFont).height(), captionH = QFontMetricsF(captionFont).height();
    // Centres both lines as one block with a gap of 2: heights of 17 and 14 in a card of 56 give a
    // top of 11.5.
    const qreal top = (bounds.height() - titleH - 2 - captionH) / 2;
    painter.setFont(titleFont);
    painter.setPen(SettingsStyle::primary(SettingsScheme::dark));
    painter.drawText(QRectF(textRect.left(), top, textRect.width(), titleH), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(t.title, Qt::ElideRight, textRect.width()));
    painter.setFont(captionFont);
    painter.setPen(SettingsStyle::secondary(SettingsScheme::dark));
    painter.drawText(QRectF(textRect.left(), top + titleH + 2, textRect.width(), captionH),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(captionFont).elidedText(t.caption, Qt::ElideRight, textRect.width()));
}

}  // namespace glimmet
