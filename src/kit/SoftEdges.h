#pragma once

#include <QWidget>

class QAbstractScrollArea;

namespace glimmet {

// Soft scroll edges come from the system glass; on this desktop a scroll view keeps its plain edges. Views call
// this where the effect belongs so the intent stays at the call site.
inline void applySoftScrollEdges(QAbstractScrollArea*) {}

// Content with a bar along its top or bottom edge. The bar takes its own room (the content lays out and
// scrolls in what is left) and sits, centred, on a band of black at 0.28 that spans the whole edge.
class SoftEdgeBar : public QWidget {
    Q_OBJECT
public:
    SoftEdgeBar(Qt::Edge edge, QWidget* content, QWidget* bar, QWidget* parent = nullptr);

    Qt::Edge edge() const { return m_edge; }
    QWidget* content() const { return m_content; }
    QWidget* bar() const { return m_bar; }
    QWidget* band() const { return m_band; }

    static QColor bandColor();

private:
    Qt::Edge m_edge;
    QWidget* m_content;
    QWidget* m_bar;
    QWidget* m_band;
};

}  // namespace glimmet
