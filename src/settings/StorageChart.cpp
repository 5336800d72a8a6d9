/*
 * Turns a storage summary into four coloured slices and shows them as a ring with a legend.
 * StorageChart owns the slices, the hovered index and the animated values; the ring and the legend
 * rows read them from the chart when they paint. New data and pointer moves both set new animation
 * targets in retarget() and then update texts in refresh(). As the values move, their signals
 * repaint the ring and the row concerned, and look() converts them into what is drawn.
 */
#include "settings/StorageChart.h"

#include "devices/wireless/ByteCountText.h"
#include "kit/AnimatedValue.h"
#include "kit/Animation.h"
#include "kit/Animator.h"
#include "kit/GlimmetColor.h"
#include "kit/KitFont.h"
#include "kit/KitText.h"
#include "settings/SettingsStyle.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

// Stroke widths of the ring at rest and of a focused slice, and the opacity the other slices fade
// to.
constexpr qreal trackWidth = 13;
constexpr qreal focusWidth = 17;
constexpr qreal dimmed = 0.28;

}  // namespace

// The order here is the index used for arcs, animated values, legend rows and the hovered row
// alike. Drafts change only the first title, not its bytes or files.
std::array<StorageSlice, 4> storageSlices(const StorageSummary& s) {
    return {{
        {s.draftCount > 0 ? QStringLiteral("Shelf & drafts") : QStringLiteral("Shelf"), GlimmetColor::amber(),
         s.shelfBytes, s.shelfFiles},
        {QStringLiteral("Shared & exports"), GlimmetColor::green(), s.sharedBytes, s.sharedFiles},
        {QStringLiteral("Trash"), GlimmetColor::red(), s.trashBytes, s.trashFiles},
        {QStringLiteral("Cache & temp files"), SettingsStyle::systemCyan(), s.cacheBytes, s.cacheCount},
    }};
}

std::int64_t storageTotalBytes(const std::array<StorageSlice, 4>& slices) {
    std::int64_t total = 0;
    for (const StorageSlice& slice : slices) total += slice.bytes;
    return total;
}

std::int64_t storageTotalFiles(const std::array<StorageSlice, 4>& slices) {
    std::int64_t total = 0;
    for (const StorageSlice& slice : slices) total += slice.files;
    return total;
}

double storageDenominator(const std::array<StorageSlice, 4>& slices) {
    const std::int64_t total = storageTotalBytes(slices);
    // The divisor never falls below 1: an empty store gives 0 / 1 = 0 for each slice rather than a
    // division by zero.
    return total >= 2 ? static_cast<double>(total) : 1.0;
}

// Arcs are fractions of a full turn, laid end to end. With 50, 30, 20 and 0 bytes they run from
// 0.003 to 0.497, 0.503 to 0.797, 0.803 to 0.997, and 1 to 1, the last without length.
std::array<StorageArc, 4> storageArcs(const std::array<StorageSlice, 4>& slices) {
    const double denominator = storageDenominator(slices);
    std::array<StorageArc, 4> arcs;
    std::int64_t before = 0;
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const double start = static_cast<double>(before) / denominator;
        const double fraction = static_cast<double>(slices[i].bytes) / denominator;
        // Each end gives up 0.003, but at most a quarter of the slice, so at least half of it
        // remains and the ends cannot cross: a fraction of 0.004 loses 0.001 per end and keeps
        // 0.002. A slice that fills the ring has no neighbour and gets no gap.
        const double gap = fraction == 1.0 ? 0.0 : std::min(0.003, fraction / 4);
        arcs[i] = {start + gap, start + fraction - gap};
        before += slices[i].bytes;
    }
    return arcs;
}

// Zero has its own text here and does not reach the shared formatter.
QString storageByteText(std::int64_t bytes) { return bytes == 0 ? QStringLiteral("0 KB") : fileByteCountText(bytes); }

QString storageFilesText(std::int64_t files) {
    return files == 1 ? QStringLiteral("1 file") : QString::number(files) + QStringLiteral(" files");
}

// The slices are computed from m_summary in the initializer list, so m_summary must be declared
// before m_slices.
StorageChart::StorageChart(QWidget* parent) : QWidget(parent), m_slices(storageSlices(m_summary)) {
    // The legend rows take it over; the desktop's own font would set the chart apart from the pane.
    setFont(SettingsStyle::body());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);
    m_ring = new StorageRing(*this, this);
    layout->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* legend = new QVBoxLayout;
    legend->setSpacing(2);
    legend->addStretch(1);
    for (int i = 0; i < 4; ++i) {
        m_rows[static_cast<std::size_t>(i)] = new StorageLegendRow(*this, i, this);
        legend->addWidget(m_rows[static_cast<std::size_t>(i)]);
    }
    legend->addStretch(1);
    layout->addLayout(legend, 1);
    const auto arcs = storageArcs(m_slices);
    for (std::size_t i = 0; i < m_motion.size(); ++i) {
        // Arc values start at their targets and focus and dim at 0, so nothing is in motion when
        // the chart first appears.
        m_motion[i] = {new AnimatedValue(arcs[i].from, this, Animator::shared()),
                       new AnimatedValue(arcs[i].to, this, Animator::shared()),
                       new AnimatedValue(0, this, Animator::shared()), new AnimatedValue(0, this, Animator::shared())};
        for (AnimatedValue* value : {m_motion[i].from, m_motion[i].to, m_motion[i].focus, m_motion[i].dim})
            connect(value, &AnimatedValue::valueChanged, this, [this, i] {
                // One slice's value touches the ring and its own legend row; the other rows need
                // no repaint.
                m_ring->update();
                m_rows[i]->update();
            });
    }
    refresh();
}

// Blends between rest and focus. At focus 0.5 the stroke is 13 + 4 × 0.5 = 15 wide and the row's
// tint 0.055; at dim 1 the opacity is 1 - 0.72 = 0.28.
StorageSegmentLook StorageChart::look(int index) const {
    const Motion& m = m_motion[static_cast<std::size_t>(index)];
    StorageSegmentLook look;
    look.arc = {m.from->value(), m.to->value()};
    look.width = trackWidth + (focusWidth - trackWidth) * m.focus->value();
    look.opacity = 1 - (1 - dimmed) * m.dim->value();
    look.tint = 0.11 * m.focus->value();
    return look;
}

bool StorageChart::isMoving() const {
    return std::any_of(m_motion.begin(), m_motion.end(), [](const Motion& m) {
        return m.from->isMoving() || m.to->isMoving() || m.focus->isMoving() || m.dim->isMoving();
    });
}

void StorageChart::retarget(bool summaryChanged) {
    const auto arcs = storageArcs(m_slices);
    for (std::size_t i = 0; i < m_motion.size(); ++i) {
        // Hovering leaves the arc ends alone, so an arc animation already under way keeps its
        // timing.
        if (summaryChanged) {
            m_motion[i].from->animateTo(arcs[i].from, Animation::easeInOut(0.32));
            m_motion[i].to->animateTo(arcs[i].to, Animation::easeInOut(0.32));
        }
        const bool focused = m_hovered == static_cast<int>(i);
        m_motion[i].focus->animateTo(focused ? 1 : 0, Animation::island());
        // Slices dim only while some other row is hovered; with no hovered row, focus and dim both
        // return to 0.
        m_motion[i].dim->animateTo(m_hovered && !focused ? 1 : 0, Animation::island());
    }
}

void StorageChart::setSummary(const StorageSummary& summary) {
    m_summary = summary;
    // The slices must be rebuilt first, since retarget() and refresh() both work from them.
    m_slices = storageSlices(summary);
    retarget(true);
    refresh();
}

void StorageChart::rowEntered(int index) {
    m_hovered = index;
    retarget(false);
    refresh();
}

void StorageChart::rowLeft(int index) {
    // A leave from a row that is no longer the hovered one is ignored. If row 2 has taken over
    // from row 1, a late leave of row 1 must not clear row 2's focus.
    if (m_hovered != index) return;
    m_hovered.reset();
    retarget(false);
    refresh();
}

void StorageChart::refresh() {
    // The ring always reports the totals, whatever row is focused.
    m_ring->setAccessibleName(QStringLiteral("Total storage"));
    m_ring->setAccessibleDescription(storageByteText(storageTotalBytes(m_slices)) + QStringLiteral(", ") +
                                     storageFilesText(storageTotalFiles(m_slices)));
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const StorageSlice& slice = m_slices[i];
        m_rows[i]->setAccessibleName(slice.title);
        m_rows[i]->setAccessibleDescription(storageByteText(slice.bytes) + QStringLiteral(", ") +
                                            storageFilesText(slice.files));
        // A row's size hint includes its byte text, whose width changes with the data.
        m_rows[i]->updateGeometry();
        m_rows[i]->update();
    }
    m_ring->update();
}

StorageRing::StorageRing(const StorageChart& chart, QWidget* parent) : QWidget(parent), m_chart(chart) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// With a row hovered the centre shows that slice's figures, otherwise the totals; countText()
// follows the same rule.
QString StorageRing::valueText() const {
    const auto focus = m_chart.hovered();
    return storageByteText(focus ? m_chart.slices()[static_cast<std::size_t>(*focus)].bytes
                                 : storageTotalBytes(m_chart.slices()));
}

QString StorageRing::countText() const {
    const auto focus = m_chart.hovered();
    return storageFilesText(focus ? m_chart.slices()[static_cast<std::size_t>(*focus)].files
                                  : storageTotalFiles(m_chart.slices()));
}

void StorageRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Strokes are centred on this frame. The widest, 17, reaches 8.5 beyond it and so stays within
    // the margin of 10 at the top and left.
    const QRectF frame(10, 10, 130, 130);
    const QColor primary = palette().color(QPalette::WindowText);

    painter.setPen(QPen(withOpacity(primary, 0.06), trackWidth));
    painter.drawEllipse(frame);

    const auto& slices = m_chart.slices();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const StorageSegmentLook look = m_chart.look(static_cast<int>(i));
        const StorageArc& arc = look.arc;
        if (arc.empty()) continue;
        // Flat caps end exactly at the arc's ends; round or square ones would run into the gaps.
        QPen pen(withOpacity(slices[i].color, look.opacity), look.width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        // Qt's angles run counter-clockwise from three o'clock; ours clockwise from the top.
        QPainterPath path;
        // An arc from 0.25 to 0.5 starts at 90 - 90 = 0 degrees, three o'clock, and sweeps -90
        // degrees down to six o'clock.
        path.arcMoveTo(frame, 90 - arc.from * 360);
        path.arcTo(frame, 90 - arc.from * 360, -(arc.to - arc.from) * 360);
        painter.drawPath(path);
    }

    QFont valueFont = KitFont::font(18, QFont::Bold, this);
    const QString value = valueText();
    const qreal width = monospacedDigitsWidth(valueFont, value);
    // Shrinks the value to fit a width of 100, but not below 65 percent: at 120 wide the size is
    // 18 × 100 / 120 = 15, at 200 it stops at 11.7 instead of 9.
    if (width > 100) valueFont = KitFont::font(std::max(18 * 0.65, 18 * 100 / width), QFont::Bold, this);
    const QFont countFont = SettingsStyle::callout();
    const QFontMetricsF valueMetrics(valueFont);
    const QFontMetricsF countMetrics(countFont);
    const qreal height = valueMetrics.height() + 3 + countMetrics.height();
    // Value and count, with 3 between them, are centred as one block, so the value alone sits
    // above the middle.
    const qreal top = frame.center().y() - height / 2;
    painter.setPen(primary);
    painter.setFont(valueFont);
    drawMonospacedDigits(painter, QRectF(frame.center().x() - 50, top, 100, valueMetrics.height()), value,
                         Qt::AlignHCenter);
    painter.setPen(withOpacity(primary, 0.55));
    painter.setFont(countFont);
    drawMonospacedDigits(painter,
                         QRectF(frame.center().x() - 50, top + valueMetrics.height() + 3, 100, countMetrics.height()),
                         countText(), Qt::AlignHCenter);
}

StorageLegendRow::StorageLegendRow(StorageChart& chart, int index, QWidget* parent)
    : QWidget(parent), m_chart(chart), m_index(index) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize StorageLegendRow::sizeHint() const {
    const StorageSlice& slice = m_chart.slices()[static_cast<std::size_t>(m_index)];
    QFont bytesFont = font();
    bytesFont.setWeight(QFont::DemiBold);
    const QFontMetrics titleMetrics(font());
    const QFontMetrics bytesMetrics(bytesFont);
    // From the left: padding 8, dot 9, gap 8, title, 20 between the texts, bytes, padding 8. A
    // title of 60 and bytes of 40 need 25 + 60 + 20 + 40 + 8 = 153. paintEvent() repeats these
    // distances and must change with them.
    const int width = 8 + 9 + 8 + titleMetrics.horizontalAdvance(slice.title) + 8 + 4 + 8 +
                      static_cast<int>(std::ceil(monospacedDigitsWidth(bytesFont, storageByteText(slice.bytes)))) + 8;
    return {width, std::max({9, titleMetrics.height(), bytesMetrics.height()}) + 16};
}

void StorageLegendRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const StorageSlice& slice = m_chart.slices()[static_cast<std::size_t>(m_index)];
    // The tint follows the animated focus, so the background fades in and out; at 0 it is skipped.
    if (const qreal tint = m_chart.look(m_index).tint; tint > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(slice.color, tint));
        painter.drawRoundedRect(QRectF(rect()), 9, 9);
    }
    const QRectF inner = QRectF(rect()).adjusted(8, 8, -8, -8);
    painter.setPen(Qt::NoPen);
    painter.setBrush(slice.color);
    painter.drawEllipse(QRectF(inner.left(), inner.center().y() - 4.5, 9, 9));

    const QColor primary = palette().color(QPalette::WindowText);
    painter.setPen(primary);
    painter.setFont(font());
    // The title starts after the dot and its gap, 9 + 8 = 17.
    painter.drawText(inner.adjusted(17, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, slice.title);
    QFont bytesFont = font();
    bytesFont.setWeight(QFont::DemiBold);
    painter.setFont(bytesFont);
    // Drawn in the same semi-bold font that sizeHint() measures, so the reserved width fits the
    // text.
    drawMonospacedDigits(painter, inner, storageByteText(slice.bytes), Qt::AlignRight);
}

// The row keeps no hover state; it reports to the chart, because the ring and the other slices
// react as well.
void StorageLegendRow::enterEvent(QEnterEvent*) { m_chart.rowEntered(m_index); }

void StorageLegendRow::leaveEvent(QEvent*) { m_chart.rowLeft(m_index); }

}  // namespace glimmet
