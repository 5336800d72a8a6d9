#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A fresh folder for one test, removed with everything in it afterwards, unless
// GLIMMET_KEEP_TEST_FILES is set: scripts/make-fuzz-corpus.sh takes its seeds from what the tests left.
class TempFolder {
public:
    TempFolder() { m_dir.setAutoRemove(!qEnvironmentVariableIsSet("GLIMMET_KEEP_TEST_FILES")); }

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.path() + u'/' + name; }

    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(file(name));
        QDir().mkpath(QFileInfo(f).absolutePath());
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    }
    QByteArray read(const QString& name) const {
        QFile f(file(name));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    bool exists(const QString& name) const { return QFileInfo::exists(file(name)); }

private:
    QTemporaryDir m_dir;
};
