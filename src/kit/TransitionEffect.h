#pragma once

#include "kit/ContentTransition.h"

#include <QGraphicsEffect>

namespace glimmet {

// Draws a widget and its children, live, with a transition frame's transform and opacity: for a view that
// fades and scales as a whole while it keeps working (loading pictures, scrolling). Set it only while the
// view moves; a widget without an effect draws straight, in place.
class TransitionEffect final : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit TransitionEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

    // `transform` in the widget's own coordinates.
    void setFrame(const TransitionFrame& frame);
    TransitionFrame frame() const { return m_frame; }

    QRectF boundingRectFor(const QRectF& rect) const override;

    // Gives `widget` the effect at `frame`, or takes it away when the frame leaves it as it is.
    static void apply(QWidget* widget, const TransitionFrame& frame);

protected:
    void draw(QPainter* painter) override;

private:
    TransitionFrame m_frame;
};

}  // namespace glimmet
