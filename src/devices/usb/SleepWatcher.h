#pragma once

#include <QObject>

namespace glimmet {

// Tells when the system is about to sleep: logind's PrepareForSleep on the system bus, where
// there is one. Without a system bus it never fires.
class SleepWatcher : public QObject {
    Q_OBJECT

public:
    explicit SleepWatcher(QObject* parent = nullptr);
    bool isConnected() const { return m_connected; }

signals:
    void willSleep();

private slots:
    void prepareForSleep(bool starting);

private:
    bool m_connected = false;
};

}  // namespace glimmet
