/*
 * Paints a fixed-size amber button whose text is either the stored chord label or the recording
 * prompt. Both setters change what label() returns, then renew the accessible name, the size and
 * the picture, which are all derived from that text.
 */
#include "settings/ShortcutRecorderButton.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "kit/TactileButtonStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kPadding = 15, kMinWidth = 100, kMinHeight = 36, kRadius = 11;
}  // namespace

ShortcutRecorderButton::ShortcutRecorderButton(QWidget* parent)
    : QAbstractButton(parent), m_tactile(new TactileButtonStyle(this)) {
    setFont(KitFont::font(15, QFont::DemiBold));
    setToolTip(QStringLiteral("Record a new shortcut"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    // Tab can focus the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ShortcutRecorderButton::setChordLabel(const QString& label) {
    m_chordLabel = label;
    setAccessibleName(this->label());
    // The size policy is fixed, so the layout must ask for sizeHint() again when the text changes
    // width.
    updateGeometry();
    update();
}

void ShortcutRecorderButton::setRecording(bool recording) {
    m_recording = recording;
    setAccessibleName(label());
    updateGeometry();
    update();
}

QString ShortcutRecorderButton::label() const { return m_recording ? QStringLiteral("Press shortcut…") : m_chordLabel; }

QSize ShortcutRecorderButton::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Text 60 wide needs 60 + 30 = 90 and gets the minimum of 100; text 90 wide gets 120.
    return QSize(int(std::ceil(std::max(kMinWidth, metrics.horizontalAdvance(label()) + 2 * kPadding))),
                 int(std::ceil(std::max(kMinHeight, metrics.height()))));
}

void ShortcutRecorderButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // Applied ahead of the fill and the text, so painter state set here covers both.
    m_tactile->apply(painter, bounds);
    painter.fillPath(continuousRoundedRectPath(bounds, kRadius),
                     m_recording ? GlimmetColor::amberHover() : GlimmetColor::amber());
    painter.setPen(GlimmetColor::amberInk());
    painter.drawText(bounds, Qt::AlignCenter, label());
}

}  // namespace glimmet
