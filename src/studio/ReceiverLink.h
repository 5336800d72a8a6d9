/*
 * Lets code written against WirelessLink drive an actual Receiver. The link owns the receiver and
 * adds no data member besides it, so what the overrides return is read from the receiver at the
 * time of the call.
 */
#pragma once

#include "studio/WirelessLink.h"

#include <memory>

namespace glimmet {

class Receiver;

// The real wireless receiver behind the controller's seam.
class ReceiverLink final : public WirelessLink {
    Q_OBJECT

public:
    // Takes ownership; the receiver must not be null, as the constructor uses it at once.
    explicit ReceiverLink(std::unique_ptr<Receiver> receiver, QObject* parent = nullptr);
    // Defined in the source file, where Receiver is a complete type; unique_ptr could not delete
    // it from the forward declaration alone.
    ~ReceiverLink() override;

    // The reference is valid only as long as this link lives.
    Receiver& receiver() const { return *m_receiver; }

    WirelessPhase phase() const override;
    QString message() const override;
    std::optional<Invitation> invitation() const override;
    qint64 byteCount() const override;
    bool known() const override;
    void setKnown(bool known) override;
    std::optional<QString> saveIssue() const override;
    void setSaveIssue(const std::optional<QString>& issue) override;
    std::optional<QString> recording() const override;
    std::optional<double> startedAt() const override;
    QString folder() const override;
    void useStore(const QString& folder, std::shared_ptr<ActiveWriters> writers) override;
    void screenshot() override;
    void record() override;
    void listen() override;
    void end() override;
    void showQR() override;
    void requestPreviewNow() override;
    void forgetRemembered(std::function<void(Keychain::Status)> done) override;
    LivePreview* preview() override;
    bool previewVisible() const override;
    void setPreviewVisible(bool visible) override;
    PreviewLoop* runPreview(QObject* parent) override;

private:
    std::unique_ptr<Receiver> m_receiver;
};

}  // namespace glimmet
