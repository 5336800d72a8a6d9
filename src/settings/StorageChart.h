#pragma once

#include "store/StorageSummary.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>

namespace glimmet {

// One category of the Captures folder as the chart draws it.
struct StorageSlice {
    QString title;
    QColor color;
    std::int64_t bytes = 0;
    std::int64_t files = 0;
};

// The part of the ring's outline one segment covers, as fractions of the whole outline from the top.
struct StorageArc {
    double from = 0;
    double to = 0;
    bool empty() const { return to <= from; }
};

// Shelf, shared, trash and cache, always in that order.
std::array<StorageSlice, 4> storageSlices(const StorageSummary& summary);
std::int64_t storageTotalBytes(const std::array<StorageSlice, 4>& slices);
std::int64_t storageTotalFiles(const std::array<StorageSlice, 4>& slices);
// Below 2 bytes the ring divides by 1, so an empty folder never divides by zero.
double storageDenominator(const std::array<StorageSlice, 4>& slices);
// Each segment shrinks by a small gap at both ends, at most a quarter of its own length so a tiny one never
// turns inside out; a category holding everything closes the ring.
std::array<StorageArc, 4> storageArcs(const std::array<StorageSlice, 4>& slices);

// "0 KB" for nothing, else the file-size text.
QString storageByteText(std::int64_t bytes);
// "1 file", else "<n> files".
QString storageFilesText(std::int64_t files);

class AnimatedValue;
class StorageRing;
class StorageLegendRow;

// How one segment and its legend row are drawn right now, on their way to what the chart shows.
struct StorageSegmentLook {
    StorageArc arc;
    qreal width = 13;
    qreal opacity = 1;
    qreal tint = 0;  // the row's fill opacity
};

// The ring of the four categories with the totals in its centre and a legend beside it. Pointing at a legend
// row focuses its category.
class StorageChart : public QWidget {
    Q_OBJECT
public:
    explicit StorageChart(QWidget* parent = nullptr);

    void setSummary(const StorageSummary& summary);
    const StorageSummary& summary() const { return m_summary; }
    const std::array<StorageSlice, 4>& slices() const { return m_slices; }

    std::optional<int> hovered() const { return m_hovered; }
    // Entering a row focuses it; leaving clears only the row's own focus, so moving straight to the next row keeps
    // that one.
    void rowEntered(int index);
    void rowLeft(int index);

    // A new summary moves the segments over 0.32 s, a hover springs; neither moves under reduce motion.
    StorageSegmentLook look(int index) const;
    bool isMoving() const;

    StorageRing* ring() const { return m_ring; }
    StorageLegendRow* row(int index) const { return m_rows[static_cast<std::size_t>(index)]; }

private:
    void refresh();

    struct Motion {
        AnimatedValue* from;
        AnimatedValue* to;
        AnimatedValue* focus;  // 0 plain, 1 focused
        AnimatedValue* dim;    // 0 plain, 1 dimmed by another row's focus
    };
    void retarget(bool summaryChanged);

    StorageSummary m_summary;
    std::array<StorageSlice, 4> m_slices;
    std::array<Motion, 4> m_motion{};
    std::optional<int> m_hovered;
    StorageRing* m_ring = nullptr;
    std::array<StorageLegendRow*, 4> m_rows{};
};

class StorageRing : public QWidget {
    Q_OBJECT
public:
    explicit StorageRing(const StorageChart& chart, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {150, 150}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
    QString valueText() const;
    QString countText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const StorageChart& m_chart;
};

class StorageLegendRow : public QWidget {
    Q_OBJECT
public:
    StorageLegendRow(StorageChart& chart, int index, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    StorageChart& m_chart;
    int m_index;
};

}  // namespace glimmet
