#pragma once

#include "devices/session/Invitation.h"
#include "platform/Keychain.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

class ActiveWriters;
class LivePreview;
class PreviewLoop;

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
    // The invitation advertised for a new pairing; none while no invitation listener is published.
    virtual std::optional<Invitation> invitation() const = 0;
    bool hasInvitation() const { return invitation().has_value(); }
    // Bytes of the recording received from the companion so far.
    virtual qint64 byteCount() const = 0;
    // A remembered pairing exists in the keychain.
    virtual bool known() const = 0;
    virtual void setKnown(bool known) = 0;
    // Set when remembering the pairing in the keychain failed.
    virtual std::optional<QString> saveIssue() const = 0;
    virtual void setSaveIssue(const std::optional<QString>& issue) = 0;
    // Destination of the movie being recorded or received.
    virtual std::optional<QString> recording() const = 0;
    // When the companion reported that it started recording, in the controller's clock seconds.
    virtual std::optional<double> startedAt() const = 0;
    bool finishingClip() const { return phase() == WirelessPhase::receiving && recording().has_value(); }
    // A wireless screenshot is on its way.
    bool capturingScreenshot() const { return phase() == WirelessPhase::receiving && !recording().has_value(); }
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
    // Deletes the remembered pairing off the main thread; `done` gets the keychain's answer on the main thread.
    virtual void forgetRemembered(std::function<void(Keychain::Status)> done) = 0;

    virtual LivePreview* preview() = 0;
    virtual bool previewVisible() const = 0;
    // Hiding (also when already hidden) drops the frame and any outstanding request.
    virtual void setPreviewVisible(bool visible) = 0;
    // Keeps the live picture fed while it is visible and a session link exists; the loop ends by itself
    // when either stops, and deleting it ends it too.
    virtual PreviewLoop* runPreview(QObject* parent) = 0;

    // The controller's reactions; they do nothing until replaced.
    std::function<void(const QString& file)> onCapture = [](const QString&) {};
    std::function<void()> onChange = [] {};
    std::function<void(bool show)> onPairingRequest = [](bool) {};

signals:
    void stateChanged();
};

}  // namespace glimmet
