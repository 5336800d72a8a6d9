/*
 * Measures and paints wrapped text with one shared routine, layOut, so the height a layout
 * reserves and the lines that appear come from the same breaks. heightForWidth, both size hints
 * and paintEvent each build a fresh QTextLayout from the stored text and font, and nothing is
 * cached between them.
 */
#include "workspace/StageText.h"

#include "kit/GlimmetColor.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace glimmet {

namespace {

// Lays `text` out in lines no wider than `width`, each centred; returns the height taken.
qreal layOut(QTextLayout& layout, qreal width, qreal lineSpacing, Qt::Alignment alignment) {
    QTextOption option(alignment);
    // A word wider than the line is broken inside rather than left to overflow.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (y > 0) y += lineSpacing;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

}  // namespace

QColor secondaryTextColor() { return GlimmetColor::secondaryLabel(); }

StageText::StageText(const QString& text, const QFont& font, const QColor& color, qreal lineSpacing, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(font), m_color(color), m_lineSpacing(lineSpacing) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void StageText::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // Alignment shifts the lines sideways but leaves the breaks and the height alone, so a repaint
    // is enough.
    update();
}

void StageText::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    setAccessibleName(text);
    // Another text may wrap to a different number of lines, so the layout has to ask for the
    // height again.
    updateGeometry();
    update();
}

int StageText::heightForWidth(int width) const {
    // Empty text takes no height at all, not even its margins.
    if (m_text.isEmpty()) return 0;
    QTextLayout layout(m_text, m_font);
    const QMargins margins = contentsMargins();
    return int(std::ceil(layOut(layout, width - margins.left() - margins.right(), m_lineSpacing, m_alignment))) +
           margins.top() + margins.bottom();
}

QSize StageText::sizeHint() const {
    const QFontMetricsF metrics(m_font);
    const QMargins margins = contentsMargins();
    const int width =
        int(std::ceil(std::min<qreal>(metrics.horizontalAdvance(m_text), 320))) + margins.left() + margins.right();
    // The natural width is capped at 320 before margins, so text 500 wide asks for 320 and the
    // height of its wrapped lines.
    return QSize(width, heightForWidth(width));
}

// The width may shrink to 0, while the height follows the current width, taken as at least 1.
QSize StageText::minimumSizeHint() const { return QSize(0, heightForWidth(std::max(width(), 1))); }

void StageText::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    QTextLayout layout(m_text, m_font);
    const QRect room = contentsRect();
    const qreal height = layOut(layout, room.width(), m_lineSpacing, m_alignment);
    // Centres the block vertically. In a room 40 high, text 60 high starts at -10 and runs over
    // equally at both ends.
    layout.draw(&painter, QPointF(room.left(), room.top() + (room.height() - height) / 2));
}

}  // namespace glimmet
