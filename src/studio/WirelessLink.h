#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class ActiveWriters;
class LivePreview;

enum class WirelessPhase { idle, listening, connected, ready, starting, recording, receiving };

QString wirelessPhaseName(WirelessPhase phase);

// The wireless companion session as the controller drives it. The app wires the real receiver behind
// it; tests use a scripted one. `stateChanged` fires after any value read here changed.
class WirelessLink : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual WirelessPhase phase() const = 0;
    virtual QString message() const = 0;
    virtual bool hasInvitation() const = 0;
    // Destination of the movie being recorded or received.
    virtual std::optional<QString> recording() const = 0;
    // When the companion reported that it started recording, in the controller's clock seconds.
    virtual std::optional<double> startedAt() const = 0;
    bool finishingClip() const { return phase() == WirelessPhase::receiving && recording().has_value(); }
    // The default Captures folder.
    virtual QString folder() const = 0;
    // Where received files go, and the store's registry of names still being written.
    virtual void useStore(const QString& folder, std::shared_ptr<ActiveWriters> writers) = 0;

    virtual void screenshot() = 0;
    virtual void record() = 0;
    virtual void listen() = 0;
    virtual void end() = 0;
    virtual void showQR() = 0;
    virtual void requestPreviewNow() = 0;

    virtual LivePreview* preview() = 0;
    virtual bool previewVisible() const = 0;
    // Hiding (also when already hidden) drops the frame and any outstanding request.
    virtual void setPreviewVisible(bool visible) = 0;

    // The controller's reactions; they do nothing until replaced.
    std::function<void(const QString& file)> onCapture = [](const QString&) {};
    std::function<void()> onChange = [] {};
    std::function<void(bool show)> onPairingRequest = [](bool) {};

signals:
    void stateChanged();
};

}  // namespace glimmet
