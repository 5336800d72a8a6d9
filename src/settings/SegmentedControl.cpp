/*
 * Paints a row of equal segments and lets a click or the arrow keys choose one. Both ways of input
 * end in setCurrent(), where the choice is stored, repainted and announced. Painting and hit
 * testing share segmentRect(), so a press lands on the segment seen there.
 */
#include "settings/SegmentedControl.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "settings/SettingsStyle.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kHeight = 24, kRadius = 7, kInset = 2, kSegmentPadding = 14;
}  // namespace

SegmentedControl::SegmentedControl(const QString& label, const QStringList& segments, QWidget* parent)
    : QWidget(parent), m_segments(segments) {
    setAccessibleName(label);
    setFont(KitFont::font(12, QFont::Medium));
    // Reached by Tab only; a click chooses a segment without bringing up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Drops unchanged and out-of-range indexes silently, so the key handler may pass neighbours
// unchecked: with three segments, Right at index 2 asks for 3 and nothing happens.
void SegmentedControl::setCurrent(int index) {
    if (index < 0 || index >= m_segments.size() || index == m_current) return;
    m_current = index;
    setAccessibleDescription(m_segments.value(index));
    update();
    emit currentChanged(index);
}

QSize SegmentedControl::sizeHint() const {
    const QFontMetricsF metrics(font());
    qreal widest = 0;
    for (const QString& s : m_segments) widest = std::max(widest, metrics.horizontalAdvance(s));
    // Every segment is as wide as the widest needs. A widest text of 40 in three segments gives
    // (40 + 28) * 3 + 4 = 208.
    return QSize(int(std::ceil((widest + 2 * kSegmentPadding) * m_segments.size() + 2 * kInset)), int(kHeight));
}

QRectF SegmentedControl::segmentRect(int index) const {
    const QRectF inner = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
    // The lower bound of 1 avoids dividing by zero when there are no segments.
    const qreal width = inner.width() / std::max<qsizetype>(1, m_segments.size());
    return {inner.left() + index * width, inner.top(), width, inner.height()};
}

void SegmentedControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const SettingsScheme scheme = settingsScheme(palette());
    const QColor primary = SettingsStyle::primary(scheme);
    painter.fillPath(continuousRoundedRectPath(rect(), kRadius), withOpacity(primary, 0.06));
    for (int i = 0; i < m_segments.size(); ++i) {
        const QRectF segment = segmentRect(i);
        if (i == m_current) {
            // Reducing the radius by the inset keeps the inner corners parallel to the outer ones.
            const QPainterPath chosen = continuousRoundedRectPath(segment, kRadius - kInset);
            painter.fillPath(chosen.translated(0, 0.5), QColor(0, 0, 0, scheme == SettingsScheme::dark ? 60 : 22));
            painter.fillPath(chosen,
                             scheme == SettingsScheme::dark ? QColor(255, 255, 255, 46) : QColor(255, 255, 255));
        } else if (i > 0 && i - 1 != m_current) {
            // A divider stands only between two unchosen segments: with index 1 of four chosen,
            // just the one before index 3 is drawn.
            painter.fillRect(QRectF(segment.left() - 0.5, segment.top() + 5, 1, segment.height() - 10),
                             withOpacity(primary, 0.12));
        }
        painter.setPen(withOpacity(primary, i == m_current ? 0.9 : 0.7));
        painter.drawText(segment, Qt::AlignCenter, m_segments[i]);
    }
    if (hasFocus()) {
        painter.setPen(QPen(withOpacity(GlimmetColor::amber(), 0.6), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(continuousRoundedRectPath(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius));
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event) {
    for (int i = 0; i < m_segments.size(); ++i) {
        // Presses on the inset border match no segment and change nothing.
        if (segmentRect(i).contains(event->position())) {
            setCurrent(i);
            return;
        }
    }
}

void SegmentedControl::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Left)
        setCurrent(m_current - 1);
    else if (event->key() == Qt::Key_Right)
        setCurrent(m_current + 1);
    else
        QWidget::keyPressEvent(event);
}

}  // namespace glimmet
