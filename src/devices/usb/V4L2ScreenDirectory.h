#pragma once

#include "devices/usb/ScreenDirectory.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <memory>

namespace glimmet {

// Attached screens as Video4Linux capture devices (/dev/videoN), identified by their device node.
// Hot-plug shows as a change of /dev.
class V4L2ScreenDirectory : public ScreenDirectory {
public:
    // The folders are parameters so tests can point them elsewhere.
    explicit V4L2ScreenDirectory(QString classFolder = QStringLiteral("/sys/class/video4linux"),
                                 QString deviceFolder = QStringLiteral("/dev"));

    QList<USBAppleDevice> devices() override;
    std::optional<media::MediaSource> source(const QString& id) const override;
    CameraAccess access(const QString& id) override;
    void requestAccess(const QString& id, std::function<void(bool)> done) override;
    void startWatching(std::function<void()> changed) override;
    void stopWatching() override;

private:
    bool isDeviceNode(const QString& id) const;

    const QString m_classFolder;
    const QString m_deviceFolder;
    std::unique_ptr<QFileSystemWatcher> m_watcher;
    QTimer m_settle;
    std::function<void()> m_changed;
};

}  // namespace glimmet
