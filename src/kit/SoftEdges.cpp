/*
 * Stacks a content widget and a bar's strip in one column. Both widgets are reparented by the
 * layouts they join: the bar becomes a child of the painted band, the content a child of this
 * widget, so Qt's parent ownership deletes them with it.
 */
#include "kit/SoftEdges.h"

#include "kit/GlimmetColor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace glimmet {

namespace {
class Band : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), SoftEdgeBar::bandColor()); }
};
}  // namespace

QColor SoftEdgeBar::bandColor() { return withOpacity(Qt::black, 0.28); }

// Edges other than the top one are stored as the bottom, so the two checks below place the band
// exactly once.
SoftEdgeBar::SoftEdgeBar(Qt::Edge edge, QWidget* content, QWidget* bar, QWidget* parent)
    : QWidget(parent),
      m_edge(edge == Qt::TopEdge ? Qt::TopEdge : Qt::BottomEdge),
      m_content(content),
      m_bar(bar),
      m_band(new Band(this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* bandRow = new QHBoxLayout(m_band);
    bandRow->setContentsMargins(0, 0, 0, 0);
    bandRow->setSpacing(0);
    bandRow->addWidget(bar, 0, Qt::AlignHCenter);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_edge == Qt::TopEdge) column->addWidget(m_band);
    // The stretch factor gives the spare height to the content.
    column->addWidget(content, 1);
    if (m_edge == Qt::BottomEdge) column->addWidget(m_band);
}

}  // namespace glimmet
