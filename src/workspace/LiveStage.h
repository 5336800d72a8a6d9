#pragma once

#include "devices/wireless/PreviewLoop.h"
#include "editing/PreviewSurface.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

class Workspace;

// What the live stage shows; the first case that applies wins.
enum class LiveStageCase { permissionDenied, autoPreviewOff, retryPreview, picture };

struct LiveStageInputs {
    bool usingUSB = false;
    bool permissionDenied = false;
    bool autoPreviewUSB = true;
    bool busy = false;
    bool previewing = false;
};

LiveStageCase liveStageCase(const LiveStageInputs& inputs);

// The live picture of the current source, or what keeps a USB picture from running. While the picture is
// on screen the stage runs the receiver's preview loop, restarted whenever the wireless picture is shown
// or hidden.
class LiveStage final : public QWidget {
    Q_OBJECT
public:
    explicit LiveStage(Workspace& workspace, QWidget* parent = nullptr);
    ~LiveStage() override;

    LiveStageCase shownCase() const { return m_case; }
    PreviewSurface* surface() const { return m_surface; }
    PreviewLoop* loop() const { return m_loop; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QWidget* build();
    void restartLoop();
    void stopLoop();

    Workspace& m_workspace;
    LiveStageCase m_case = LiveStageCase::picture;
    QWidget* m_content = nullptr;
    QPointer<PreviewSurface> m_surface;
    QPointer<PreviewLoop> m_loop;
};

}  // namespace glimmet
