#pragma once

#include "devices/usb/ScreenDirectory.h"

#include <QHash>
#include <QTimer>

#include <mutex>

// Screens that tests plug in and out, each opened as a synthetic or any other source.
class FakeScreenDirectory : public glimmet::ScreenDirectory {
public:
    struct Screen {
        glimmet::USBAppleDevice device;
        glimmet::media::MediaSource source;
    };

    void setScreens(QList<Screen> screens) {
        std::lock_guard lock(m_mutex);
        m_screens = std::move(screens);
    }
    // As a hot-plug would: the controller is told and looks again.
    void plug(QList<Screen> screens) {
        setScreens(std::move(screens));
        if (m_changed) m_changed();
    }
    void setAccess(glimmet::CameraAccess access) { m_access = access; }
    // The answer the next access request gets; none keeps it pending until answerPending().
    std::function<void(bool)> pendingRequest;
    int requests = 0;
    bool watching() const { return bool(m_changed); }

    QList<glimmet::USBAppleDevice> devices() override {
        std::lock_guard lock(m_mutex);
        QList<glimmet::USBAppleDevice> list;
        for (const Screen& s : m_screens) list.append(s.device);
        return list;
    }
    std::optional<glimmet::media::MediaSource> source(const QString& id) const override {
        std::lock_guard lock(m_mutex);
        for (const Screen& s : m_screens) {
            if (s.device.id == id) return s.source;
        }
        return std::nullopt;
    }
    glimmet::CameraAccess access(const QString&) override { return m_access; }
    void requestAccess(const QString&, std::function<void(bool)> done) override {
        ++requests;
        pendingRequest = std::move(done);
    }
    void startWatching(std::function<void()> changed) override { m_changed = std::move(changed); }
    void stopWatching() override { m_changed = nullptr; }

private:
    mutable std::mutex m_mutex;
    QList<Screen> m_screens;
    glimmet::CameraAccess m_access = glimmet::CameraAccess::authorized;
    std::function<void()> m_changed;
};
