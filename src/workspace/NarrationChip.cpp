/*
 * Draws a glass capsule split by a thin divider, with two surfaceless buttons laid over it whose
 * painting comes from lambdas. One width drives the layout: continueWidth() measures the current
 * clock, and the size hint, the button rectangles and the divider are computed from it. A new
 * clock in setElement() must therefore bring both a new layout and a repaint.
 */
#include "workspace/NarrationChip.h"

#include "kit/GlassSurface.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"

#include <QPainter>

#include <cmath>
#include <functional>

namespace glimmet {

namespace {

constexpr qreal kNarrateGlyph = 17;
constexpr qreal kCloseGlyph = 13.5;
constexpr qreal kLeading = 11;
constexpr qreal kTrailing = 8;
constexpr qreal kLabelSpacing = 5;
constexpr qreal kRemoveWidth = 36;
constexpr qreal kDividerWidth = 1;

// Measuring and drawing both take the clock's font from here; with two different fonts the text
// would no longer fit the width worked out for it.
QFont clockFont(const QPaintDevice* device) { return KitFont::font(13.5, QFont::DemiBold, device); }

// A plain button: no surface of its own, the whole rectangle takes clicks.
class PlainButton final : public QAbstractButton {
public:
    PlainButton(std::function<void(QPainter&, const QRectF&)> paint, QWidget* parent)
        : QAbstractButton(parent), m_paint(std::move(paint)) {
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        if (isDown()) painter.setOpacity(0.7);
        m_paint(painter, rect());
    }

private:
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

}  // namespace

NarrationChip::NarrationChip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_continue = new PlainButton(
        [this](QPainter& painter, const QRectF& r) {
            const QRectF glyph(r.left() + kLeading, r.center().y() - kNarrateGlyph / 2, kNarrateGlyph, kNarrateGlyph);
            GlimmetIcon::paint(painter, glyph, GlimmetGlyph::narrate, GlimmetColor::amber());
            painter.setFont(clockFont(this));
            painter.setPen(Qt::white);
            // The room left equals the measured clock: at a continue width of 71 the glyph ends at
            // 28, the text starts at 33 and gets 71 - 8 - 28 - 5 = 30.
            const QRectF text(glyph.right() + kLabelSpacing, r.top(),
                              r.right() - kTrailing - glyph.right() - kLabelSpacing, r.height());
            drawMonospacedDigits(painter, text, m_clock, Qt::AlignLeft);
        },
        this);
    m_remove = new PlainButton(
        [](QPainter& painter, const QRectF& r) {
            const QRectF glyph(r.center() - QPointF(kCloseGlyph, kCloseGlyph) / 2, QSizeF(kCloseGlyph, kCloseGlyph));
            GlimmetIcon::paint(painter, glyph, GlimmetGlyph::close, withOpacity(Qt::white, 0.78));
        },
        this);
}

void NarrationChip::setElement(const FooterElement& element) {
    m_continue->setAccessibleName(element.button.accessibleName);
    m_continue->setToolTip(element.button.help);
    m_remove->setAccessibleName(element.secondary.accessibleName);
    m_remove->setToolTip(element.secondary.help);
    // Names and help are set before this return because they can change while the clock stays the
    // same.
    if (element.text == m_clock) return;
    m_clock = element.text;
    updateGeometry();
    // updateGeometry() only notifies the layout, and the chip may keep its size, so the buttons
    // are placed again by hand; the null event is not read.
    resizeEvent(nullptr);
    update();
    m_continue->update();
}

// A clock 29.4 wide gives 11 + 17 + 5 + 30 + 8 = 71.
qreal NarrationChip::continueWidth() const {
    // The clock at its ideal width: never truncated.
    return kLeading + kNarrateGlyph + kLabelSpacing + std::ceil(monospacedDigitsWidth(clockFont(this), m_clock)) +
           kTrailing;
}

QSize NarrationChip::sizeHint() const {
    return {int(std::ceil(continueWidth() + kDividerWidth + kRemoveWidth)), int(kHeight)};
}

void NarrationChip::resizeEvent(QResizeEvent*) {
    const int top = (height() - int(kHeight)) / 2;
    const int first = int(std::ceil(continueWidth()));
    m_continue->setGeometry(0, top, first, int(kHeight));
    m_remove->setGeometry(first + int(kDividerWidth), top, int(kRemoveWidth), int(kHeight));
}

void NarrationChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF chip(0, (height() - kHeight) / 2, width(), kHeight);
    GlassSurface::paint(painter, chip, glassColors(std::nullopt), std::nullopt);
    // The same rounding as in resizeEvent() puts the divider into the gap between the buttons: 71
    // to 72 for a continue width of 71.
    const qreal x = std::ceil(continueWidth());
    painter.fillRect(QRectF(x, chip.center().y() - 9, kDividerWidth, 18), withOpacity(Qt::white, 0.16));
}

}  // namespace glimmet
