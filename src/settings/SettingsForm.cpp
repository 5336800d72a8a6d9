/*
 * Builds a scroll area whose page holds one width-limited column, and gives its vertical scroll
 * bar a style of its own. That style works out all bar geometry in one place: hit testing asks it
 * where the thumb and the two page areas lie, and painting asks the same function for the thumb,
 * so what is drawn and what can be grabbed agree. The form nests the item layout in the column and
 * the column in the page, and addItem then only appends to the innermost layout.
 */
#include "settings/SettingsForm.h"

#include "kit/GlimmetColor.h"
#include "kit/SoftEdges.h"
#include "settings/SettingsStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace glimmet {

namespace {

constexpr int kBarWidth = 10;
constexpr int kMinimumThumb = 24;

// A slim thumb on no track and without arrow buttons, in the pane's own ink, for light and dark alike.
class ScrollBarLook final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_ScrollBarExtent) return kBarWidth;
        if (metric == PM_ScrollBarSliderMin) return kMinimumThumb;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // A non-transient bar keeps its place beside the content instead of fading in and out over
        // it.
        if (hint == SH_ScrollBar_Transient) return 0;
        // A left click on the track brings the thumb to the pointer rather than moving by one
        // page.
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect all = bar->rect;
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? all.height() : all.width();
        const int range = bar->maximum - bar->minimum;
        // The thumb takes the share of the track that one page has of the whole content: a track
        // of 400 with a range of 600 and a page step of 400 gives 400 * 400 / 1000 = 160. With
        // nothing to scroll it fills the track. The product is taken in 64 bits because long
        // content could overflow an int.
        const int thumb = range <= 0 ? length
                                     : std::clamp(int(qint64(length) * bar->pageStep / (range + bar->pageStep)),
                                                  kMinimumThumb, length);
        // Only the track left free by the thumb is travelled. In the same example position 300 of
        // 600 lands at 120 of the free 240, so the areas are 0 to 120, 120 to 280 and 280 to 400.
        const int start =
            sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - thumb, bar->upsideDown);
        const auto along = [&](int from, int size) {
            return vertical ? QRect(all.left(), all.top() + from, all.width(), size)
                            : QRect(all.left() + from, all.top(), size, all.height());
        };
        switch (sub) {
            case SC_ScrollBarSlider: return along(start, thumb);
            case SC_ScrollBarSubPage: return along(0, start);
            case SC_ScrollBarAddPage: return along(start + thumb, length - start - thumb);
            case SC_ScrollBarGroove: return all;
            // The arrow buttons get an empty rectangle and so take neither space nor clicks.
            default: return {};
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::drawComplexControl(control, option, painter, widget);
        const QRectF thumb =
            QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget)).adjusted(2.5, 2, -2.5, -2);
        const bool active = bar->activeSubControls & SC_ScrollBarSlider;
        const QColor ink = SettingsStyle::primary(settingsScheme(bar->palette));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(ink, active ? 0.45 : 0.28));
        painter->drawRoundedRect(thumb, std::min(thumb.width(), thumb.height()) / 2,
                                 std::min(thumb.width(), thumb.height()) / 2);
        painter->restore();
    }
};

}  // namespace

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent), m_column(new QWidget), m_items(new QVBoxLayout) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* look = new ScrollBarLook;
    // setStyle does not take ownership, so the bar is made the style's parent and deletes it.
    look->setParent(verticalScrollBar());
    verticalScrollBar()->setStyle(look);
    viewport()->setAutoFillBackground(false);
    applySoftScrollEdges(this);

    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(24, 12, 24, 28);
    centring->setSpacing(0);
    m_column->setMaximumWidth(kMaximumWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* outer = new QVBoxLayout(m_column);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_items->setSpacing(22);
    outer->addLayout(m_items);
    // Spare height collects below the items instead of spreading them apart.
    outer->addStretch();
    centring->addStretch();
    // The stretch of 100 against 0 gives the column the width first; the side stretches share what
    // is left past its maximum. In a viewport of 800, 752 remain inside the margins, the column
    // takes 630 and each side 61.
    centring->addWidget(m_column, 100);
    centring->addStretch();
    setWidget(page);
}

void SettingsForm::addItem(QWidget* item) {
    // An empty alignment lets the item fill the column, while AlignLeft holds it at its own width.
    // SettingsGroup has an expanding policy and therefore fills.
    const bool wide = item->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    m_items->addWidget(item, 0, wide ? Qt::Alignment() : Qt::AlignLeft);
}

}  // namespace glimmet
