#pragma once

#include "platform/Result.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace glimmet {

// A device paired with Xcode, listed by devicectl.
struct ToolDevice {
    QString id;
    QString name;
    QString model;      // "iPhone" or "iPad"
    QString transport;  // "USB" or "Wi-Fi"
    bool connected = false;
    std::optional<QString> udid;

    bool operator==(const ToolDevice&) const = default;
};

// The devicectl bridge as the controller drives it. Asynchronous operations report on the main thread.
class DeviceTool : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QList<ToolDevice> devices() const = 0;
    virtual std::optional<ToolDevice> selectedDevice() const = 0;
    virtual bool needsDeviceChoice() const = 0;
    virtual bool capturing() const = 0;
    virtual std::optional<QString> selectedDeviceID() const = 0;
    virtual void setSelectedDeviceID(const std::optional<QString>& id) = 0;
    virtual bool autoLaunchCompanion() const = 0;

    virtual void refresh(bool force) = 0;
    // No id: the selected device.
    virtual void launchCompanion(const std::optional<QString>& deviceID, std::function<void(Result<void>)> done) = 0;
    virtual void captureScreenshot(const std::optional<QString>& deviceID, const QString& destination,
                                   std::function<void(Result<QString>)> done) = 0;

signals:
    void stateChanged();
};

}  // namespace glimmet
