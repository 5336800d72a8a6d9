#pragma once

#include "devices/preview/SampleBufferRenderer.h"
#include "devices/usb/PreviewDelay.h"
#include "editing/PreviewContent.h"
#include "kit/AnimatedValue.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

class InkInput;
class Ink;
class LivePreview;
class LiveSampleBufferSink;
class ProgressSpinner;

// The display layer of a direct stream: a renderer the sink feeds from the capture thread, keeping the
// latest picture and asking its view to repaint on the main thread.
class DirectSampleBufferLayerView : public QObject {
    Q_OBJECT
public:
    // Attaches the layer to `sink` at once, so the sink's latest sample shows without waiting.
    DirectSampleBufferLayerView(LiveSampleBufferSink& sink, QWidget* view);
    ~DirectSampleBufferLayerView() override;

    // Points the sink at this layer again (after the surface is reused).
    void update();
    QImage image() const;

private:
    class Renderer;
    LiveSampleBufferSink& m_sink;
    std::shared_ptr<Renderer> m_renderer;
};

// The take of a running recording as the surface reads it.
struct PreviewTake {
    // Null while live.
    QImage frozenFrame;
    QPointer<Ink> ink;
};

// The live device picture in the live stage: the take's frozen frame, the latest decoded frame or the
// direct stream, framed with a border that tells a recording or capture is under way; without a picture a
// dark card that says why. While there is a take the ink layer lies over the picture. Main thread only.
class PreviewSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kRadius = 18;

    PreviewSurface(LivePreview* preview, QString deviceName, std::optional<PreviewDelay> delay, bool recording,
                   std::optional<PreviewTake> take, bool capturing, QWidget* parent = nullptr);
    ~PreviewSurface() override;

    LivePreview* preview() const;
    // Shows another source's picture: the surface follows that preview from now on and lets the old one go.
    void setPreview(LivePreview* preview);
    void setDeviceName(const QString& name);
    void setDelay(const std::optional<PreviewDelay>& delay);
    void setRecording(bool recording);
    void setTake(const std::optional<PreviewTake>& take);
    void setCapturing(bool capturing);

    PreviewContent content() const;
    // Where the content lies: the picture fitted at its aspect, or all of the surface for the card.
    QRectF contentRect() const;
    InkInput* inkLayer() const { return m_inkLayer; }
    // The frame as drawn now: the border between its states while it animates, and the capture flash's
    // opacity (0.14 while capturing).
    PreviewBorder border() const;
    qreal flashOpacity() const;
    DirectSampleBufferLayerView* directLayer() const { return m_direct.get(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void follow(LivePreview* preview);
    void letGoOfStream();
    void paintCard(QPainter& painter, const QRectF& rect, const PreviewContent& content);

    QPointer<LivePreview> m_preview;
    QString m_deviceName;
    std::optional<PreviewDelay> m_delay;
    bool m_recording = false;
    std::optional<PreviewTake> m_take;
    bool m_capturing = false;
    std::unique_ptr<DirectSampleBufferLayerView> m_direct;
    InkInput* m_inkLayer = nullptr;
    ProgressSpinner* m_spinner;
    // 0…1 towards recording and capturing; a spring for the one, an ease-out for the other.
    AnimatedValue m_recordingAmount;
    AnimatedValue m_capturingAmount;
};

}  // namespace glimmet
