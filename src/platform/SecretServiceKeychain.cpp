#include "platform/SecretServiceKeychain.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <memory>

namespace glimmet {

SecretServiceKeychain::SecretServiceKeychain(int timeoutMs) : m_timeoutMs(timeoutMs) {}

SecretServiceKeychain::Outcome SecretServiceKeychain::run(std::function<QKeychain::Job*()> makeJob) const {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) return {};
    auto promise = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> future = promise->get_future();
    QMetaObject::invokeMethod(
        application,
        [makeJob = std::move(makeJob), promise] {
            QKeychain::Job* job = makeJob();
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [promise](QKeychain::Job* finished) {
                Outcome outcome;
                outcome.error = finished->error();
                if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    outcome.data = reading->binaryData();
                promise->set_value(std::move(outcome));
            });
            job->start();
        },
        Qt::QueuedConnection);
    if (future.wait_for(std::chrono::milliseconds(m_timeoutMs)) != std::future_status::ready) return {};
    return future.get();
}

SecretServiceKeychain::Outcome SecretServiceKeychain::read(const KeychainQuery& query) const {
    return run([query] {
        auto* job = new QKeychain::ReadPasswordJob(query.service);
        job->setKey(query.account);
        return job;
    });
}

SecretServiceKeychain::Outcome SecretServiceKeychain::write(const KeychainQuery& query, const QByteArray& data) const {
    return run([query, data] {
        auto* job = new QKeychain::WritePasswordJob(query.service);
        job->setKey(query.account);
        job->setBinaryData(data);
        return job;
    });
}

// The Secret Service only knows store-or-replace; add and update look first.
Keychain::Status SecretServiceKeychain::add(const KeychainQuery& query, const QByteArray& data) {
    const Outcome existing = read(query);
    if (existing.error == QKeychain::NoError) return Status::duplicateItem;
    if (existing.error != QKeychain::EntryNotFound) return Status::failed;
    return write(query, data).error == QKeychain::NoError ? Status::success : Status::failed;
}

Keychain::Status SecretServiceKeychain::update(const KeychainQuery& query, const QByteArray& data) {
    const Outcome existing = read(query);
    if (existing.error == QKeychain::EntryNotFound) return Status::itemNotFound;
    if (existing.error != QKeychain::NoError) return Status::failed;
    return write(query, data).error == QKeychain::NoError ? Status::success : Status::failed;
}

Keychain::Status SecretServiceKeychain::copy(const KeychainQuery& query, QByteArray& data) {
    const Outcome outcome = read(query);
    if (outcome.error == QKeychain::EntryNotFound) return Status::itemNotFound;
    if (outcome.error != QKeychain::NoError) return Status::failed;
    data = outcome.data;
    return Status::success;
}

Keychain::Status SecretServiceKeychain::remove(const KeychainQuery& query) {
    const Outcome outcome = run([query] {
        auto* job = new QKeychain::DeletePasswordJob(query.service);
        job->setKey(query.account);
        return job;
    });
    if (outcome.error == QKeychain::EntryNotFound) return Status::itemNotFound;
    return outcome.error == QKeychain::NoError ? Status::success : Status::failed;
}

}  // namespace glimmet
