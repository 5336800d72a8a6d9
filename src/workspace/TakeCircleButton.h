#pragma once

#include "kit/AnimatedValue.h"
#include "kit/GlassButtonBase.h"
#include "kit/GlimmetGlyph.h"

#include <optional>

namespace glimmet {

// The round 40-point glass button of a running take (microphone, freeze): one 18-point glyph in its ink on a
// glass circle, tinted while the thing it switches is on. A new look blends in from the one before: the ink and
// the tint shift, a new glyph fades in over the old.
class TakeCircleButton final : public GlassButtonBase {
    Q_OBJECT
public:
    static constexpr qreal kSide = 40;
    static constexpr qreal kGlyphSide = 18;

    explicit TakeCircleButton(QWidget* parent = nullptr);

    GlimmetGlyph glyph() const { return m_glyph; }
    QColor ink() const { return m_ink; }
    std::optional<QColor> tint() const { return m_tint; }
    void setLook(GlimmetGlyph glyph, const QColor& ink, std::optional<QColor> tint,
                 const Animation& animation = Animation::none());
    // How far the latest change of look has come: 0 the look before, 1 the new one.
    double lookProgress() const { return m_change.value(); }

    QSize sizeHint() const override { return {int(kSide), int(kSide)}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;
    QPainterPath hitShape() const override;

private:
    GlimmetGlyph m_glyph = GlimmetGlyph::narrate;
    QColor m_ink = Qt::white;
    std::optional<QColor> m_tint;
    // The look the latest change set out from.
    GlimmetGlyph m_fromGlyph = GlimmetGlyph::narrate;
    QColor m_fromInk = Qt::white;
    std::optional<QColor> m_fromTint;
    AnimatedValue m_change;
};

}  // namespace glimmet
