#pragma once

#include "kit/AnimatedValue.h"

#include <QWidget>

namespace glimmet {

// A red capsule outline, inside the frame it is given, that grows bolder and brighter with the microphone level.
// It takes no clicks and is hidden from assistive technology.
class MicrophoneOutline : public QWidget {
    Q_OBJECT
    Q_PROPERTY(float level READ level WRITE setLevel NOTIFY levelChanged)
public:
    explicit MicrophoneOutline(QWidget* parent = nullptr);

    float level() const { return m_level; }
    // 0…1 as the recorder reports it; the drawing follows with a 0.09 s ease-out.
    void setLevel(float level);

    // Opacity 0.42 + 0.58 × level; width 1 + 2 × level, or a fixed 1.5 under reduce motion.
    static qreal strokeOpacity(qreal level);
    static qreal strokeWidth(qreal level, bool reduceMotion);

signals:
    void levelChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_level = 0;
    AnimatedValue m_shown;
};

}  // namespace glimmet
