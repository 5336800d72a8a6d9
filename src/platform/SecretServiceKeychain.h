#pragma once

#include "platform/Keychain.h"

#include <QObject>

#include <functional>
#include <memory>

namespace QKeychain {
class Job;
}

namespace glimmet {

// The keychain over the desktop's Secret Service (through QtKeychain). The store's jobs run on the main
// thread's event loop; each operation blocks its calling worker thread until the job ends or the time
// is up. Called on the main thread it fails at once rather than block it; once the app quits (its loop
// no longer runs jobs) every operation fails at once, so none holds up the exit for the timeout.
class SecretServiceKeychain : public Keychain {
public:
    explicit SecretServiceKeychain(int timeoutMs = 30000);
    ~SecretServiceKeychain() override;
    SecretServiceKeychain(const SecretServiceKeychain&) = delete;
    SecretServiceKeychain& operator=(const SecretServiceKeychain&) = delete;

    Status add(const KeychainQuery& query, const QByteArray& data) override;
    Status update(const KeychainQuery& query, const QByteArray& data) override;
    Status copy(const KeychainQuery& query, QByteArray& data) override;
    Status remove(const KeychainQuery& query) override;

private:
    struct Outcome {
        int error = -1;  // a QKeychain::Error; -1: the job never ended
        QByteArray data;
    };
    Outcome run(std::function<QKeychain::Job*()> makeJob) const;
    Outcome read(const KeychainQuery& query) const;
    Outcome write(const KeychainQuery& query, const QByteArray& data) const;

    struct Waits;
    int m_timeoutMs;
    std::shared_ptr<Waits> m_waits;
    QMetaObject::Connection m_quitting;
};

}  // namespace glimmet
