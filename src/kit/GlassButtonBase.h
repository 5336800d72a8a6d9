#pragma once

#include "kit/AnimatedValue.h"

#include <QAbstractButton>

namespace glimmet {

class TactileButtonStyle;

// What the kit's buttons share: they paint themselves (so pressing and fading are a transform and an opacity
// on one painter), dim when disabled, and track the pointer with an animated hover amount.
class GlassButtonBase : public QAbstractButton {
    Q_OBJECT
public:
    bool isHovered() const { return m_hovered; }
    // 0 away … 1 over the button, eased over 0.14 s (at once under reduce motion or without hover animation).
    qreal hoverProgress() const { return m_hover.value(); }
    qreal disabledOpacity() const { return m_disabledOpacity; }
    // The opacity the whole button is drawn at: 1, or the disabled opacity.
    qreal drawnOpacity() const { return isEnabled() ? 1 : m_disabledOpacity; }
    TactileButtonStyle* tactileStyle() const { return m_tactile; }

    // The surrounding foreground ("primary label") colour.
    QColor primaryLabelColor() const;

    // Sets the hovered flag as the pointer would.
    void setHovered(bool hovered);

protected:
    struct Options {
        qreal disabledOpacity = 1;
        bool tactile = true;
        bool animateHover = true;
    };
    GlassButtonBase(Options options, QWidget* parent);

    // Paints the label (surface included) in widget coordinates; opacity and press transform are already set.
    virtual void paintLabel(QPainter& painter, const QRectF& bounds) = 0;
    // Where clicks count; the whole widget by default.
    virtual QPainterPath hitShape() const;

    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Options m_options;
    qreal m_disabledOpacity;
    TactileButtonStyle* m_tactile = nullptr;
    AnimatedValue m_hover;
    bool m_hovered = false;
};

}  // namespace glimmet
