#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace glimmet {

class DnsServiceWatch;

// Advertises one service on the local network through the system's mDNS daemon (Avahi).
// Only the exact name counts: a name taken by someone else fails the advertisement instead of
// drifting to "name #2", since peers look the service up by that name.
// Signals are always delivered from the event loop, never from inside a daemon callback.
class BonjourAdvertiser : public QObject {
    Q_OBJECT

public:
    enum class State { idle, registering, registered, failed };
    Q_ENUM(State)

    explicit BonjourAdvertiser(QObject* parent = nullptr);
    ~BonjourAdvertiser() override;

    // Starts advertising; a second call replaces the first advertisement.
    void start(const QString& name, const QString& type, std::uint16_t port);
    void stop();

    State state() const { return m_state; }
    const QString& name() const { return m_name; }
    int error() const { return m_error; }

signals:
    void registered();
    void failed(int error);

private:
    static void onReply(int error, const char* registeredName, void* context);
    void fail(int error);

    std::unique_ptr<DnsServiceWatch> m_watch;
    QString m_name;
    State m_state = State::idle;
    int m_error = 0;
    // Bumped on every start and stop, so a posted report of an earlier advertisement is dropped.
    std::uint64_t m_generation = 0;
};

}  // namespace glimmet
