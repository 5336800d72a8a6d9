#pragma once

#include "shell/IslandShellSprings.h"

#include <QPixmap>
#include <QWidget>

namespace glimmet {

// The layer over the island's content: the hairline border, and during the collapse into the pill the
// departing content's snapshot and the veil the new content fades in under. It never takes a click.
class IslandBorderView : public QWidget {
    Q_OBJECT
public:
    explicit IslandBorderView(QWidget* parent = nullptr);

    // The shell's frame relative to this view, with the departing snapshot to draw, if any.
    void setFrame(const IslandShellFrame& frame, const QPixmap& departing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IslandShellFrame m_frame;
    QPixmap m_departing;
};

}  // namespace glimmet
