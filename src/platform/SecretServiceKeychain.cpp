/*
 * Lets worker threads use QtKeychain's asynchronous jobs as blocking calls. Each operation passes
 * a job factory to `run`, which queues it to the application's thread and waits for the outcome,
 * the timeout or the app's quitting. The four public operations then translate the job's error
 * into a Status. A mutex and condition variable shared by all calls guard the outcomes and the
 * quitting flag.
 */
#include "platform/SecretServiceKeychain.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

// The callers waiting for their jobs, woken when one ends or the app quits.
struct SecretServiceKeychain::Waits {
    // Guards `quitting` and the outcome of every call. All callers share one condition, so each
    // wake-up must recheck its own outcome.
    std::mutex lock;
    std::condition_variable changed;
    bool quitting = false;
};

SecretServiceKeychain::SecretServiceKeychain(int timeoutMs)
    : m_timeoutMs(timeoutMs), m_waits(std::make_shared<Waits>()) {
    if (QCoreApplication* application = QCoreApplication::instance()) {
        // The lambda holds its own share of the waits, so it doesn't depend on this object's
        // lifetime.
        m_quitting = QObject::connect(application, &QCoreApplication::aboutToQuit, [waits = m_waits] {
            std::lock_guard guard(waits->lock);
            waits->quitting = true;
            waits->changed.notify_all();
        });
    }
}

SecretServiceKeychain::~SecretServiceKeychain() { QObject::disconnect(m_quitting); }

// Yields the default outcome, error -1, when no result came. That is neither NoError nor
// EntryNotFound, so the operations report failed.
SecretServiceKeychain::Outcome SecretServiceKeychain::run(std::function<QKeychain::Job*()> makeJob) const {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) return {};
    struct Call {
        std::optional<Outcome> outcome;
    };
    // Shared with the queued lambdas, because a job can finish after its caller timed out and
    // left; a local on the stack would be gone by then.
    auto call = std::make_shared<Call>();
    {
        std::lock_guard guard(m_waits->lock);
        if (m_waits->quitting) return {};
    }
    QMetaObject::invokeMethod(
        application,
        [makeJob = std::move(makeJob), call, waits = m_waits] {
            // The factory runs here, so the job is created on the thread whose event loop drives
            // it.
            QKeychain::Job* job = makeJob();
            job->setAutoDelete(true);
            // An unavailable store ends in an error instead of QtKeychain falling back to
            // unencrypted storage.
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, job, [call, waits](QKeychain::Job* finished) {
                Outcome outcome;
                outcome.error = finished->error();
                if (auto* reading = qobject_cast<QKeychain::ReadPasswordJob*>(finished))
                    outcome.data = reading->binaryData();
                std::lock_guard guard(waits->lock);
                call->outcome = std::move(outcome);
                waits->changed.notify_all();
            });
            job->start();
        },
        Qt::QueuedConnection);
    // The predicate is tested before sleeping, so a job that ended or a quit that began since the
    // queueing is not missed.
    std::unique_lock guard(m_waits->lock);
    m_waits->changed.wait_for(guard, std::chrono::milliseconds(m_timeoutMs),
                              [&] { return call->outcome.has_value() || m_waits->quitting; });
    // A timeout doesn't cancel the job: a write reported as failed may still reach the store.
    return call->outcome.value_or(Outcome{});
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
    // The look and the write each have their own timeout, so with the default 30000 ms this can
    // block for about 60 seconds.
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
    // The caller's buffer is changed only on success.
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
