#include "platform/UserDefaults.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace glimmet {

JsonFileUserDefaults::JsonFileUserDefaults(QString path) : m_path(std::move(path)) {
    // Only a regular file: a pipe in its place would hold up the start for ever. A link to one is
    // followed, as people keep their settings files in other folders. Preferences are tiny; a file far
    // larger than any we write is not ours to parse.
    const FileContents file = readRegularFile(m_path, kLargestFile, FinalLink::follow);
    if (file.status != FileContents::Status::read) return;
    const QJsonDocument document = QJsonDocument::fromJson(file.bytes);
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
