/*
 * Shows the device choice as a scrolling column of buttons. Signals from the workspace, the USB
 * screens and the device list lead to one refresh, which derives the rows and rebuilds the column
 * only when they differ from those on show. A click hands the row's id back to the studio. The
 * space under the last row is fitted after each rebuild and whenever the viewport is resized.
 */
#include "workspace/DeviceChooserStage.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlassButtonBase.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/Keycap.h"
#include "studio/Studio.h"
#include "workspace/StageScrollArea.h"
#include "workspace/StageText.h"
#include "workspace/Workspace.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

constexpr qreal kRowPadX = 12, kGap = 10, kIconFrame = 22, kIcon = 16, kRadius = 12, kLineGap = 1;
// The island counts 52 points for each row; with the 8 between rows that leaves a row 44 tall, its two
// lines centred in it.
constexpr int kRowSpacing = 8, kRowHeight = 52 - kRowSpacing;
constexpr int kPadX = 14, kPadTop = 10, kPadBottom = 10;

// One row: an icon, two lines of text and the key cap at the right. It keeps its own copy of the
// row, so it does not depend on the content it was built from.
class ChooserRowButton final : public GlassButtonBase {
public:
    ChooserRowButton(const ChooserRow& row, QWidget* parent = nullptr)
        : GlassButtonBase({}, parent),
          m_row(row),
          m_nameFont(KitFont::font(13, QFont::DemiBold, this)),
          m_detailFont(KitFont::font(11, QFont::Normal, this)) {
        setAccessibleName(row.name);
        setAccessibleDescription(row.detail);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetricsF name(m_nameFont), detail(m_detailFont);
        const QSizeF key = Keycap::size(m_row.key, this);
        // Adds up the parts in the order they are painted. With a name of 100, a detail of 150 and
        // a key cap of 20 the width is 12 + 22 + 10 + 150 + 10 + 8 + 20 + 12 = 244.
        const qreal width = kRowPadX + kIconFrame + kGap +
                            std::max(name.horizontalAdvance(m_row.name), detail.horizontalAdvance(m_row.detail)) +
                            kGap + 8 + key.width() + kRowPadX;
        return QSize(int(std::ceil(width)), kRowHeight);
    }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(bounds, kRadius), QColor(255, 255, 255, int(255 * 0.07)));
        const QRectF inner = bounds.adjusted(kRowPadX, 0, -kRowPadX, 0);
        const QColor tint = m_row.usb ? GlimmetColor::green() : GlimmetColor::amber();
        // The icon of 16 sits in a frame of 22, so it has 3 free on either side and the text
        // starts at the same place in each row.
        GlimmetIcon::paint(
            painter, QRectF(inner.left() + (kIconFrame - kIcon) / 2, inner.center().y() - kIcon / 2, kIcon, kIcon),
            m_row.glyph, tint);
        const QSizeF key = Keycap::size(m_row.key, this);
        const QRectF keyRect(inner.right() - key.width(), inner.center().y() - key.height() / 2, key.width(),
                             key.height());
        Keycap::paint(painter, keyRect, m_row.key, Keycap::Style::glass, this);

        const QFontMetricsF name(m_nameFont), detail(m_detailFont);
        const qreal left = inner.left() + kIconFrame + kGap;
        // The text ends 8 before the key cap. At the width of 244 from the size hint's example
        // this is 212 - 8 - 44 = 160, enough for the 150 of the detail; a narrower row shortens
        // each line with an ellipsis.
        const qreal room = keyRect.left() - 8 - left;
        // The two lines are centred as one block: heights of 16 and 14 make 31 with the gap, which
        // starts 6.5 down in a row of 44. Text is drawn from its baseline, so each line adds its
        // ascent.
        const qreal top = inner.center().y() - (name.height() + kLineGap + detail.height()) / 2;
        painter.setFont(m_nameFont);
        painter.setPen(primaryLabelColor());
        painter.drawText(QPointF(left, top + name.ascent()), name.elidedText(m_row.name, Qt::ElideRight, room));
        painter.setFont(m_detailFont);
        painter.setPen(secondaryTextColor());
        painter.drawText(QPointF(left, top + name.height() + kLineGap + detail.ascent()),
                         detail.elidedText(m_row.detail, Qt::ElideRight, room));
    }

    QPainterPath hitShape() const override { return continuousRoundedRectPath(rect(), kRadius); }

private:
    ChooserRow m_row;
    QFont m_nameFont;
    QFont m_detailFont;
};

}  // namespace

DeviceChooserStage::DeviceChooserStage(Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace), m_scroll(StageScrollArea::filling(this)) {
    const Studio& studio = workspace.studio();
    connect(&workspace, &Workspace::changed, this, &DeviceChooserStage::refresh);
    connect(&studio.usb(), &UsbScreens::stateChanged, this, &DeviceChooserStage::refresh);
    connect(&studio.devBoost(), &DudodezevAzuze::devicesChanged, this, &DeviceChooserStage::refresh);
    // The filter watches the viewport and not this widget, because the viewport's height decides
    // the room below the rows.
    m_scroll->viewport()->installEventFilter(this);
    refresh();
}

bool DeviceChooserStage::eventFilter(QObject* watched, QEvent* event) {
    // Only looks on: the event goes on to the viewport, which already has its new size here.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) fitBottomPadding();
    return QWidget::eventFilter(watched, event);
}

// The island's height counts each row with its gap and the stage's paddings, but not the title's own line,
// so with a few devices the content would stand a few points taller than the stage and scroll by them. The
// room below the last row gives way first: up to its 10 points as far as the stage has room, all of them
// once the rows overflow anyway and scroll.
void DeviceChooserStage::fitBottomPadding() {
    QWidget* body = m_scroll->widget();
    QLayout* stack = body ? body->layout() : nullptr;
    if (!stack) return;
    const QMargins margins = stack->contentsMargins();
    // The size hint includes the margin set last time, so it is taken off first; otherwise the
    // result would depend on the previous one. For a content of 190, a viewport of 220 gives the
    // full 10, one of 196 gives 6, and one of 180 gives 10 again and scrolls.
    const int content = stack->sizeHint().height() - margins.bottom();
    const int room = m_scroll->viewport()->height() - content;
    const int bottom = room >= 0 ? std::min(room, kPadBottom) : kPadBottom;
    if (bottom != margins.bottom()) stack->setContentsMargins(kPadX, kPadTop, kPadX, bottom);
}

QList<QWidget*> DeviceChooserStage::rowButtons() const {
    QList<QWidget*> buttons;
    if (QWidget* body = m_scroll->widget())
        for (auto* button : body->findChildren<ChooserRowButton*>(Qt::FindDirectChildrenOnly)) buttons.append(button);
    return buttons;
}

void DeviceChooserStage::refresh() {
    const Studio& studio = m_workspace.studio();
    const ChooserContent content =
        deviceChooser::rows(studio.choosingDeviceForMovie().value_or(false), studio.usb().devices(),
                            studio.usb().resolvedDevice().has_value(), studio.devBoost().devices());
    // Signals that change nothing in the rows keep the present buttons and the scroll position.
    if (m_built && content == m_content) return;
    m_built = true;
    m_content = content;

    auto* body = new QWidget;
    body->setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(body);
    stack->setContentsMargins(kPadX, kPadTop, kPadX, kPadBottom);
    stack->setSpacing(kRowSpacing);
    auto* title = new StageText(content.title, KitFont::font(12, QFont::Medium), secondaryTextColor());
    title->setAlignment(Qt::AlignLeft);
    // Sets the title 4 further in than the rows, 18 from the edge.
    title->setContentsMargins(4, 0, 4, 0);
    stack->addWidget(title);
    for (const ChooserRow& row : content.rows) {
        auto* button = new ChooserRowButton(row, body);
        // The row is captured by copy, since the list it comes from ends with this method.
        connect(button, &QAbstractButton::clicked, this, [this, row] { choose(row); });
        stack->addWidget(button);
    }
    // Takes up spare height, so that the rows stay together at the top.
    stack->addStretch(1);
    m_scroll->replaceBody(body);
    // Has to follow the replacement, as it measures the scroll area's present body; a new body
    // need not resize the viewport, so the event filter alone would not do.
    fitBottomPadding();
}

void DeviceChooserStage::choose(const ChooserRow& row) {
    Studio& studio = m_workspace.studio();
    // The flag tells which of the two device lists the id belongs to.
    if (row.usb)
        studio.chooseUSBDevice(row.id);
    else
        studio.chooseWirelessDevice(row.id);
}

}  // namespace glimmet
