#pragma once

#include <QByteArray>
#include <QString>

namespace glimmet {

// Names one generic-password item: its service and its account.
struct KeychainQuery {
    QString service;
    QString account;

    bool operator==(const KeychainQuery&) const = default;
};

// The system's store of secrets, one generic-password item at a time. Every operation blocks until the
// store answers, so call them off the main thread.
class Keychain {
public:
    enum class Status { success, duplicateItem, itemNotFound, failed };

    virtual ~Keychain() = default;

    // Adds a new item; duplicateItem when one exists already.
    virtual Status add(const KeychainQuery& query, const QByteArray& data) = 0;
    // Replaces the data of an existing item; itemNotFound when there is none.
    virtual Status update(const KeychainQuery& query, const QByteArray& data) = 0;
    // The item's data.
    virtual Status copy(const KeychainQuery& query, QByteArray& data) = 0;
    virtual Status remove(const KeychainQuery& query) = 0;
};

}  // namespace glimmet
