#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QString>

// Bytes a test passes across a boundary that leaves no file behind (a frame on the wire, a keychain
// item, a drop's file list) are kept as files of their own under glimmet-samples/KIND/ in the temporary
// folder when GLIMMET_KEEP_TEST_FILES is set, for scripts/make-fuzz-corpus.sh; otherwise nothing happens.
inline void keepSample(const QString& kind, const QByteArray& bytes) {
    if (!qEnvironmentVariableIsSet("GLIMMET_KEEP_TEST_FILES")) return;
    const QString folder = QDir::tempPath() + QStringLiteral("/glimmet-samples/") + kind;
    QDir().mkpath(folder);
    QFile out(folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) out.write(bytes);
}
