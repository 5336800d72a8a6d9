/*
 * Paints a short text centred on a tinted capsule and sizes itself to that text. The tone is
 * turned into a colour at paint time, so a neutral badge follows a change between light and dark.
 */
#include "settings/SettingsStatusBadge.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kPaddingX = 8, kPaddingY = 2, kFillOpacity = 0.14;
}  // namespace

SettingsStatusBadge::SettingsStatusBadge(const QString& title, Tone tone, QWidget* parent)
    : QWidget(parent), m_title(title), m_tone(tone) {
    setFont(SettingsStyle::caption(QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void SettingsStatusBadge::setBadge(const QString& title, Tone tone) {
    // Setting the same title and tone again costs neither a new layout nor a repaint.
    if (title == m_title && tone == m_tone) return;
    m_title = title;
    m_tone = tone;
    setAccessibleName(title);
    // The size depends on the title and the policy is fixed, so the layout has to ask for the hint
    // again.
    updateGeometry();
    update();
}

QColor SettingsStatusBadge::toneColor(Tone tone, SettingsScheme scheme) {
    switch (tone) {
        case Tone::positive: return GlimmetColor::green();
        case Tone::warning: return GlimmetColor::amber();
        case Tone::neutral: return SettingsStyle::secondary(scheme);
    }
    // Reached only by a value outside the enum.
    return {};
}

QSize SettingsStatusBadge::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so the text is not clipped: an advance of 41.3 gives 41.3 + 16 = 57.3 and a width
    // of 58.
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_title) + 2 * kPaddingX)),
                 int(std::ceil(metrics.height() + 2 * kPaddingY)));
}

void SettingsStatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor(m_tone, settingsScheme(palette()));
    painter.fillPath(capsulePath(rect()), withOpacity(color, kFillOpacity));
    painter.setPen(color);
    painter.drawText(rect(), Qt::AlignCenter, m_title);
}

}  // namespace glimmet
