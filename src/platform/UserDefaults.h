#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace glimmet {

// The user's preferences store: keys to JSON values, so a stored Boolean stays a Boolean and a
// reader can tell a missing or mistyped value from a real one.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // An undefined value when the key is missing.
    virtual QJsonValue value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QJsonValue& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Keeps everything in memory; for tests.
class MemoryUserDefaults final : public UserDefaults {
public:
    QJsonValue value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QJsonValue& value) override { m_values.insert(key, value); }
    void remove(const QString& key) override { m_values.remove(key); }

private:
    QJsonObject m_values;
};

// One JSON object in a file, read once and rewritten atomically on every change. An unreadable file
// reads as empty and is replaced only at the next change, so a damaged file costs settings, never a crash.
class JsonFileUserDefaults final : public UserDefaults {
public:
    static constexpr qint64 kLargestFile = 4 * 1024 * 1024;

    explicit JsonFileUserDefaults(QString path);

    // $XDG_CONFIG_HOME/dev.kestrow.glimmet/Defaults.json
    static QString standardPath();

    QJsonValue value(const QString& key) const override;
    void setValue(const QString& key, const QJsonValue& value) override;
    void remove(const QString& key) override;

    const QString& path() const { return m_path; }

private:
    void save();

    QString m_path;
    QJsonObject m_values;
};

}  // namespace glimmet
