#pragma once

#include "settings/SettingsStyle.h"

#include <QWidget>

namespace glimmet {

// A short status word on a capsule of its tone's colour.
class SettingsStatusBadge : public QWidget {
    Q_OBJECT
public:
    enum class Tone { positive, warning, neutral };

    SettingsStatusBadge(const QString& title, Tone tone, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    Tone tone() const { return m_tone; }
    void setBadge(const QString& title, Tone tone);

    // Text and fill colour (the fill at 0.14 of it).
    static QColor toneColor(Tone tone, SettingsScheme scheme);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_title;
    Tone m_tone;
};

}  // namespace glimmet
