#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace glimmet {

// Turns SIGINT and SIGTERM into a Qt signal on the main thread (self-pipe), so the app can run its
// normal quit path instead of dying mid-write.
class UnixSignalWatcher final : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> numbers, QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

signals:
    void received(int signalNumber);

private:
    void drain();

    QSocketNotifier* m_notifier = nullptr;
};

}  // namespace glimmet
