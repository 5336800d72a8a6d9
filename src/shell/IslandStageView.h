#pragma once

#include "platform/IslandLayout.h"
#include "shell/IslandShellBody.h"
#include "shell/IslandShellSprings.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace glimmet {

class FrameClock;
class IslandBorderView;

// The island window's content: a large transparent canvas with the rounded, translucent, shadowed shell
// inside it that hosts the workspace. Only the shell moves; its springs are stepped by a frame clock that
// runs only while a spring moves. Main thread only.
class IslandStageView : public QWidget {
    Q_OBJECT
public:
    static QColor tintColor();

    // Hosts `rootView` (taking it over) in a shell of the given size and radius. `clock` (taken over) steps
    // the springs; by default a 60 Hz frame timer.
    IslandStageView(QWidget* rootView, QSizeF initialSize, double initialRadius, bool reduceMotion,
                    FrameClock* clock = nullptr, QWidget* parent = nullptr);
    ~IslandStageView() override;

    void setTarget(const IslandLayout& layout, bool animated);
    void presentAnimated();
    void dismissAnimated(std::function<void()> completion);
    void prepareForPill();
    // Called with the header and dock heights after every step of their springs and every snap.
    void setUpdateBars(std::function<void(double header, double dock)> updateBars);

    QWidget* rootView() const { return m_hosting; }
    const IslandShellSprings& springs() const { return m_springs; }
    const IslandShellFrame& currentFrame() const { return m_frame; }

signals:
    // The part of the canvas that takes the pointer: the shell with 2 points to spare, or nothing.
    void inputRegionChanged(const QRect& region);
    // The shell's outline on the canvas, with its shadow left out.
    void shellShapeChanged(const QRegion& shape);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void applyFrame(const IslandShellFrame& frame);
    void onFrame();
    void takeFadeSnapshot();
    QRect inputRegion() const;
    void updateInputRegion();
    void syncStageSize();

    std::unique_ptr<FrameClock> m_clock;
    QWidget* m_hosting;
    IslandBorderView* m_border;
    std::function<void(double, double)> m_updateBars;
    IslandShellSprings m_springs;
    IslandShellFrame m_frame;
    IslandShellBody m_body;
    QRect m_bodyBounds;
    QPixmap m_departing;
    // The content drawn in its place while the whole shell fades in or out.
    QPixmap m_fadeSnapshot;
    QRect m_inputRegion;
    QRegion m_shellShape;
};

}  // namespace glimmet
