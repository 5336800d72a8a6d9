/*
 * Supplies the kit's fixed colours and the arithmetic that derives others from them. The palette
 * functions return references to function-local statics, built on the first call, so callers may
 * keep the reference while the program runs. The two colour helpers return new values and leave
 * their inputs unchanged.
 */
#include "kit/GlimmetColor.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>

namespace glimmet {

namespace {
QColor srgb(float red, float green, float blue) { return QColor::fromRgbF(red, green, blue, 1.0f); }
}  // namespace

const QColor& GlimmetColor::amber() {
    static const QColor color = srgb(1.0f, 0.624f, 0.039f);
    return color;
}

const QColor& GlimmetColor::amberHover() {
    static const QColor color = srgb(1.0f, 0.702f, 0.251f);
    return color;
}

const QColor& GlimmetColor::amberInk() {
    static const QColor color = srgb(0.078f, 0.067f, 0.043f);
    return color;
}

const QColor& GlimmetColor::red() {
    static const QColor color = srgb(1.0f, 0.271f, 0.227f);
    return color;
}

const QColor& GlimmetColor::green() {
    static const QColor color = srgb(0.188f, 0.82f, 0.345f);
    return color;
}

const QColor& GlimmetColor::secondaryLabel() {
    static const QColor color(255, 255, 255, 140);
    return color;
}

QColor withOpacity(const QColor& color, qreal opacity) {
    QColor result = color;
    // An alpha of 0.5 with an opacity of 0.12 gives 0.06; the clamp covers opacities outside 0 to
    // 1.
    result.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return result;
}

QColor blendColors(const QColor& a, const QColor& b, qreal t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t <= 0) return a;
    if (t >= 1) return b;
    const qreal alpha = a.alphaF() + (b.alphaF() - a.alphaF()) * t;
    // Has to come before channel is used, since that divides by alpha.
    if (alpha <= 0) return QColor::fromRgbF(0, 0, 0, 0);
    auto channel = [&](qreal ca, qreal cb) {
        // Weighting by alpha keeps the hidden colour of a transparent end out of the mix: opaque
        // red towards fully transparent black at t = 0.5 has red 0.5 over alpha 0.5, which is
        // still 1.
        return std::clamp((ca * a.alphaF() + (cb * b.alphaF() - ca * a.alphaF()) * t) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(a.redF(), b.redF())), float(channel(a.greenF(), b.greenF())),
                            float(channel(a.blueF(), b.blueF())), float(alpha));
}

void useLightLabels(QWidget& widget) {
    QPalette light = widget.palette();
    light.setColor(QPalette::WindowText, Qt::white);
    light.setColor(QPalette::ButtonText, Qt::white);
    widget.setPalette(light);
}

}  // namespace glimmet
