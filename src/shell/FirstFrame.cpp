/*
 * Holds work back until a window has had its first expose. Without a window it runs at once, and
 * for a window already exposed it runs from the event loop. Otherwise a watch runs it after an
 * expose or after one second, whichever comes first, and deletes itself.
 */
#include "shell/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>

namespace glimmet {

namespace {

constexpr std::chrono::milliseconds kLongestWait(1000);

class FirstFrameWatch final : public QObject {
public:
    FirstFrameWatch(QObject* watched, std::function<void()> work) : QObject(watched), m_work(std::move(work)) {
        watched->installEventFilter(this);
        QTimer::singleShot(kLongestWait, this, [this] { finish(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose) {
            auto* window = qobject_cast<QWindow*>(watched);
            // The expose paints the frame once this filter lets it through; the work follows it.
            if (!window || window->isExposed()) QTimer::singleShot(0, this, [this] { finish(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finish() {
        if (!m_work) return;
        // The timeout and several exposes can all end up here. Taking the work out before it runs
        // leaves nothing for the later calls, so it runs once.
        auto work = std::move(m_work);
        m_work = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> m_work;
};

}  // namespace

void afterFirstFrame(QWidget* window, std::function<void()> work) {
    if (!window) {
        work();
        return;
    }
    QWindow* handle = window->windowHandle();
    if (handle && handle->isExposed()) {
        QTimer::singleShot(0, window, std::move(work));
        return;
    }
    new FirstFrameWatch(handle ? static_cast<QObject*>(handle) : window, std::move(work));
}

}  // namespace glimmet
