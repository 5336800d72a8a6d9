#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace glimmet {

JsonFileUserDefaults::JsonFileUserDefaults(QString path) : m_path(std::move(path)) {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) return;
    // Preferences are tiny; a file far larger than any we write is not ours to parse.
    if (file.size() > 4 * 1024 * 1024) return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject()) m_values = document.object();
}

QString JsonFileUserDefaults::standardPath() { return appConfigFolder() + QStringLiteral("/Defaults.json"); }

QJsonValue JsonFileUserDefaults::value(const QString& key) const { return m_values.value(key); }

void JsonFileUserDefaults::setValue(const QString& key, const QJsonValue& value) {
    if (m_values.value(key) == value && m_values.contains(key)) return;
    m_values.insert(key, value);
    save();
}

void JsonFileUserDefaults::remove(const QString& key) {
    if (!m_values.contains(key)) return;
    m_values.remove(key);
    save();
}

void JsonFileUserDefaults::save() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    writeFileAtomically(m_path, QJsonDocument(m_values).toJson(QJsonDocument::Indented));
}

}  // namespace glimmet
