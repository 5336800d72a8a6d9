/*
 * Paints a sliding switch on top of a checkable QAbstractButton. One animated value from 0 (off)
 * to 1 (on) drives both the knob's place and the track's colour, and each change of it asks for a
 * repaint. Code that sets the state makes the knob jump, while a user's click makes it glide.
 */
#include "settings/SettingsSwitch.h"

#include "kit/Animation.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "settings/SettingsStyle.h"

#include <QPainter>

namespace glimmet {

namespace {
constexpr int kWidth = 38, kHeight = 22;
constexpr qreal kKnobInset = 2;
}  // namespace

SettingsSwitch::SettingsSwitch(const QString& accessibleTitle, QWidget* parent)
    : QAbstractButton(parent), m_knob(0, this) {
    setCheckable(true);
    setAccessibleName(accessibleTitle);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(&m_knob, &AnimatedValue::valueChanged, this, [this] { update(); });
}

QSize SettingsSwitch::sizeHint() const { return {kWidth, kHeight}; }

// Called by Qt from setChecked, so a state set by code shows at once.
void SettingsSwitch::checkStateSet() { m_knob.set(isChecked() ? 1 : 0); }

void SettingsSwitch::nextCheckState() {
    // The base class flips the state, so it must run first for isChecked() to give the new target.
    // Qt holds back checkStateSet during a click, which leaves the knob at its old place for the
    // animation to start from.
    QAbstractButton::nextCheckState();
    m_knob.animateTo(isChecked() ? 1 : 0, Animation::standard());
}

void SettingsSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SettingsScheme scheme = settingsScheme(palette());
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keeps the knob inside the track and the blend in range should the value leave 0 to 1.
    const qreal on = std::clamp(m_knob.value(), 0.0, 1.0);
    const QColor off = withOpacity(SettingsStyle::primary(scheme), scheme == SettingsScheme::dark ? 0.2 : 0.12);
    QColor fill = blendColors(off, GlimmetColor::amber(), on);
    if (!isEnabled()) fill = withOpacity(fill, 0.5);
    painter.fillPath(capsulePath(track), fill);

    const qreal side = track.height() - 2 * kKnobInset;
    // At 38 by 22 the track is 37 by 21 and the knob 17 wide, so x runs from 2.5 when off to 2.5 +
    // 16 = 18.5 when on, leaving 2 at either end.
    const qreal x = track.left() + kKnobInset + on * (track.width() - 2 * kKnobInset - side);
    const QRectF knob(x, track.top() + kKnobInset, side, side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 40));
    // A soft shadow, half a pixel larger and lower than the knob, drawn first so that only its rim
    // shows.
    painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.5, -0.5, 0.5, 0.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(knob);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(withOpacity(GlimmetColor::amber(), 0.6), 2));
        painter.drawPath(capsulePath(track.adjusted(-1, -1, 1, 1)));
    }
}

}  // namespace glimmet
