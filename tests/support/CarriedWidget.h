#pragma once

#include "kit/TransitionEffect.h"

#include <QPointF>
#include <QWidget>

#include <gtest/gtest.h>

namespace glimmet::test {

// Where a widget on its way in or out stands, `presence` of the way from the far edge (0) to its place (1),
// worked out here from the edge it travels from: its scale grows from `scale` about `anchor`, the point of the
// widget's own rect that stays put but for the offset, which shrinks from `offsetY`; its opacity grows from 0.
inline void expectCarriedAt(const QWidget& widget, double presence, double scale, QPointF anchor, double offsetY) {
    const auto* effect = qobject_cast<const TransitionEffect*>(widget.graphicsEffect());
    ASSERT_TRUE(effect) << "drawn through its transition";
    const TransitionFrame frame = effect->frame();
    EXPECT_NEAR(frame.opacity, presence, 1e-6);
    EXPECT_NEAR(frame.transform.m11(), scale + (1 - scale) * presence, 1e-6);
    EXPECT_NEAR(frame.transform.m22(), scale + (1 - scale) * presence, 1e-6);
    const QPointF moved = frame.transform.map(anchor);
    EXPECT_NEAR(moved.x(), anchor.x(), 1e-6);
    EXPECT_NEAR(moved.y(), anchor.y() + offsetY * (1 - presence), 1e-6);
}

// Bottom, centre and top middle of a widget's own rect.
inline QPointF bottomMiddle(const QWidget& w) { return {w.width() / 2.0, double(w.height())}; }
inline QPointF middle(const QWidget& w) { return {w.width() / 2.0, w.height() / 2.0}; }
inline QPointF topMiddle(const QWidget& w) { return {w.width() / 2.0, 0}; }

// Put out of sight by the code, not merely not shown yet with a window that is not on screen.
inline bool putAway(const QWidget& widget) {
    return widget.isHidden() && widget.testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// In place: not put away, and drawn straight, without an effect.
inline void expectInPlace(const QWidget& widget) {
    EXPECT_FALSE(putAway(widget));
    EXPECT_EQ(widget.graphicsEffect(), nullptr);
}

}  // namespace glimmet::test
