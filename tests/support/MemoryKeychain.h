/*
 * Keeps keychain items in a hash table, so code written against the keychain interface can run
 * without the system's own. Each override takes the lock, gives up when `failing` is set, then
 * finds its item by the string key() builds. The one lock covers the table in every method that
 * touches it.
 */
#pragma once

#include "platform/Keychain.h"

#include "support/KeptSample.h"

#include <QHash>

#include <mutex>

// A keychain in memory, with the add/update rules of the real one; `failing` makes every call fail.
class MemoryKeychain : public glimmet::Keychain {
public:
    Status add(const glimmet::KeychainQuery& query, const QByteArray& data) override {
        std::lock_guard guard(m_lock);
        if (failing) return Status::failed;
        // A second add leaves the stored bytes alone; replacing them takes update(), which in turn
        // refuses a missing item.
        if (m_items.contains(key(query))) return Status::duplicateItem;
        keepSample(QStringLiteral("keychain"), data);
        m_items.insert(key(query), data);
        return Status::success;
    }
    Status update(const glimmet::KeychainQuery& query, const QByteArray& data) override {
        std::lock_guard guard(m_lock);
        if (failing) return Status::failed;
        if (!m_items.contains(key(query))) return Status::itemNotFound;
        keepSample(QStringLiteral("keychain"), data);
        m_items.insert(key(query), data);
        return Status::success;
    }
    Status copy(const glimmet::KeychainQuery& query, QByteArray& data) override {
        std::lock_guard guard(m_lock);
        if (failing) return Status::failed;
        if (!m_items.contains(key(query))) return Status::itemNotFound;
        // Reached only on success, so a failed call leaves the caller's data as it was.
        data = m_items.value(key(query));
        return Status::success;
    }
    Status remove(const glimmet::KeychainQuery& query) override {
        std::lock_guard guard(m_lock);
        if (failing) return Status::failed;
        return m_items.remove(key(query)) ? Status::success : Status::itemNotFound;
    }

    // Puts raw data in place, as another writer might have.
    void put(const glimmet::KeychainQuery& query, const QByteArray& data) {
        std::lock_guard guard(m_lock);
        keepSample(QStringLiteral("keychain"), data);
        m_items.insert(key(query), data);
    }
    int size() const {
        std::lock_guard guard(m_lock);
        return static_cast<int>(m_items.size());
    }

    // put() and size() ignore this, so a test can still plant and count items while it is set.
    bool failing = false;

private:
    // The newline keeps ("ab", "c") apart from ("a", "bc"), which plain joining would turn into
    // the same key.
    static QString key(const glimmet::KeychainQuery& query) { return query.service + u'\n' + query.account; }

    mutable std::mutex m_lock;
    QHash<QString, QByteArray> m_items;
};
