#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace glimmet::fuzz {

// The one private folder of a fuzz process. HOME, the XDG folders and TMPDIR point into it before any
// reader runs, so a reader that writes where it should not writes here too, where the target sees it.
class FuzzFolder {
public:
    // Every file and folder below the root: a file's relative path with its bytes, a folder's with a
    // trailing slash and no bytes.
    using Contents = QMap<QString, QByteArray>;

    static FuzzFolder& get() {
        static FuzzFolder folder;
        return folder;
    }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }

    // Empty again for the next input: only the bare home, XDG and temporary folders remain.
    void reset() const {
        const QDir root(m_dir.path());
        for (const QFileInfo& entry :
             root.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
        for (const char* folder : kFolders) root.mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(file(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Empty again but for one file of `bytes` at `name`; its path.
    QString holding(const QString& name, const QByteArray& bytes) const {
        reset();
        write(name, bytes);
        return file(name);
    }

    // Writes one file, making the folders above it.
    void write(const QString& name, const QByteArray& bytes) const {
        QFile out(file(name));
        QDir().mkpath(QFileInfo(out).absolutePath());
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) std::abort();
    }

    Contents contents() const {
        Contents contents;
        const QDir root(m_dir.path());
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo entry = it.fileInfo();
            const QString name = root.relativeFilePath(entry.filePath());
            if (entry.isDir() && !entry.isSymLink()) {
                contents.insert(name + u'/', {});
            } else {
                QFile in(entry.filePath());
                contents.insert(name, in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArrayLiteral("<unreadable>"));
            }
        }
        return contents;
    }

private:
    static constexpr const char* kFolders[] = {"home", "config", "data", "cache", "state", "run", "tmp"};

    FuzzFolder() {
        if (!m_dir.isValid()) std::abort();
        reset();
        qputenv("HOME", QFile::encodeName(file(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(file(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(file(QStringLiteral("data"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(file(QStringLiteral("cache"))));
        qputenv("XDG_STATE_HOME", QFile::encodeName(file(QStringLiteral("state"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(file(QStringLiteral("run"))));
        qputenv("TMPDIR", QFile::encodeName(file(QStringLiteral("tmp"))));
    }

    QTemporaryDir m_dir;
};

}  // namespace glimmet::fuzz
