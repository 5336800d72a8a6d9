#pragma once

#include "kit/AnimatedValue.h"

#include <QAbstractButton>

namespace glimmet {

// An on/off switch painted in the settings' amber (Qt has no switch of its own). Its accessible name is the
// title of the row it belongs to; the title itself is not drawn.
class SettingsSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsSwitch(const QString& accessibleTitle, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    AnimatedValue m_knob;
};

}  // namespace glimmet
