/*
 * Sorts a key label into one of four kinds of content and measures and paints it accordingly. The
 * static functions hold all of the drawing, so a key can be painted without a widget; the widget
 * only stores label and style and passes itself as the device. Measuring and painting both go
 * through content() and the same size constants, so a change to one kind has to be made in
 * contentSize and in paint alike, or the key no longer fits what is drawn on it.
 */
#include "kit/Keycap.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "kit/SystemSymbol.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kMinimumSide = 22;
constexpr qreal kPadding = 6;
constexpr qreal kCornerRadius = 6;
constexpr qreal kReturnSize = 10.5, kModifiedSymbolSize = 10, kModifiedSymbolGap = 1, kDeleteSize = 10.5,
                kTextSize = 11.5;

// One font for measuring and drawing; pass both the same device, or the widths differ from the
// text that is painted.
QFont textFont(const QPaintDevice* device) { return KitFont::font(kTextSize, QFont::DemiBold, device); }

// "Shift+↩" as its words ("Shift+") and the drawn key's symbol name.
QString modifierWords(const QString& label) { return label.left(label.size() - 1); }
// Expects a label that content() has classed as modifiedSymbol: whatever does not end in the
// return sign is taken for delete.
QString symbolName(const QString& label) {
    return label.endsWith(u'↩') ? QStringLiteral("return") : QStringLiteral("delete.left");
}

QSizeF contentSize(const QString& label, const QPaintDevice* device) {
    switch (Keycap::content(label)) {
        case Keycap::Content::returnSymbol: return SystemSymbol::size(kReturnSize);
        case Keycap::Content::modifiedSymbol: {
            const QFontMetricsF metrics(textFont(device));
            // Words, gap and symbol side by side, as high as the taller of the two. The "+"
            // belongs to the words, so it is measured with them.
            return {metrics.horizontalAdvance(modifierWords(label)) + kModifiedSymbolGap +
                        SystemSymbol::size(kModifiedSymbolSize).width(),
                    std::max(metrics.height(), SystemSymbol::size(kModifiedSymbolSize).height())};
        }
        case Keycap::Content::deleteLeft: return SystemSymbol::size(kDeleteSize);
        case Keycap::Content::text: {
            const QFontMetricsF metrics(textFont(device));
            return {metrics.horizontalAdvance(label), metrics.height()};
        }
    }
    return {};
}

}  // namespace

Keycap::Keycap(const QString& label, Style style, QWidget* parent) : QWidget(parent), m_label(label), m_style(style) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void Keycap::setLabel(const QString& label) {
    if (label == m_label) return;
    m_label = label;
    setAccessibleName(label);
    // The size hint depends on the label, so the layout has to ask again before the repaint.
    // setStyle changes colours only and skips this.
    updateGeometry();
    update();
}

void Keycap::setStyle(Style style) {
    if (style == m_style) return;
    m_style = style;
    update();
}

Keycap::Content Keycap::content(const QString& label) {
    if (label == QStringLiteral("↩")) return Content::returnSymbol;
    if (label == QStringLiteral("⌫")) return Content::deleteLeft;
    // Modifier words joined with "+" before the key: "Shift+↩", "Ctrl+Shift+⌫".
    static const QRegularExpression modified(QStringLiteral("^(?:[A-Z][a-z]+\\+)+[↩⌫]$"));
    // Each modifier needs a capital followed by lowercase letters and a "+". "Ctrl+Shift+⌫"
    // matches; "Ctrl+K" ends in another key and "F5+↩" has a digit, so both stay text.
    if (modified.match(label).hasMatch()) return Content::modifiedSymbol;
    return Content::text;
}

QColor Keycap::foreground(Style style) {
    switch (style) {
        case Style::glass: return withOpacity(Qt::white, 0.86);
        case Style::onAmber: return GlimmetColor::amberInk();
        case Style::onRed: return QColor(Qt::white);
    }
    // Reached only by a value outside the enum; the result is then an invalid colour.
    return {};
}

QColor Keycap::background(Style style) {
    switch (style) {
        case Style::glass: return withOpacity(Qt::white, 0.13);
        case Style::onAmber: return withOpacity(GlimmetColor::amberInk(), 0.16);
        case Style::onRed: return withOpacity(Qt::black, 0.22);
    }
    return {};
}

QSizeF Keycap::size(const QString& label, const QPaintDevice* device) {
    const QSizeF inner = contentSize(label, device);
    // Padding applies to the width only. Text 8 wide gives 8 + 12 = 20 and is raised to 22; text
    // 30 wide gives 42.
    return {std::max(kMinimumSide, inner.width() + 2 * kPadding), std::max(kMinimumSide, inner.height())};
}

void Keycap::paint(QPainter& painter, const QRectF& rect, const QString& label, Style style,
                   const QPaintDevice* device) {
    const QSizeF own = size(label, device);
    // The key keeps its own size whatever `rect` measures: a larger rect leaves space around it,
    // and a smaller one is painted over at the edges.
    const QRectF key(rect.center().x() - own.width() / 2, rect.center().y() - own.height() / 2, own.width(),
                     own.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(continuousRoundedRectPath(key, kCornerRadius), background(style));
    const QColor ink = foreground(style);
    const QPointF c = key.center();
    switch (content(label)) {
        case Content::returnSymbol:
            SystemSymbol::paint(painter, key, QStringLiteral("return"), kReturnSize, QFont::Bold, ink);
            break;
        case Content::modifiedSymbol: {
            const QString words = modifierWords(label);
            const QFont font = textFont(device);
            const qreal wordsWidth = QFontMetricsF(font).horizontalAdvance(words);
            const QSizeF symbol = SystemSymbol::size(kModifiedSymbolSize);
            // Centres words, gap and symbol as one group. With words 30 wide and a symbol 10 wide
            // the group is 41, so it starts 20.5 left of the centre.
            const qreal left = c.x() - (wordsWidth + kModifiedSymbolGap + symbol.width()) / 2;
            painter.setPen(ink);
            painter.setFont(font);
            painter.drawText(QRectF(left, key.top(), wordsWidth, key.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             words);
            SystemSymbol::paint(
                painter, QRectF(QPointF(left + wordsWidth + kModifiedSymbolGap, c.y() - symbol.height() / 2), symbol),
                symbolName(label), kModifiedSymbolSize, QFont::Bold, ink);
            break;
        }
        case Content::deleteLeft:
            SystemSymbol::paint(painter, key, QStringLiteral("delete.left"), kDeleteSize, QFont::DemiBold, ink);
            break;
        case Content::text:
            painter.setPen(ink);
            painter.setFont(textFont(device));
            painter.drawText(key, Qt::AlignCenter, label);
            break;
    }
    painter.restore();
}

QSize Keycap::sizeHint() const {
    const QSizeF s = size(m_label, this);
    // Rounds up, because a widget has whole-pixel sizes and rounding down would cut off the edge
    // of the key.
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), m_label, m_style, this);
}

}  // namespace glimmet
