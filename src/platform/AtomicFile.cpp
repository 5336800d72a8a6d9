#include "platform/AtomicFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <fcntl.h>
#include <unistd.h>

namespace glimmet {

void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Never fall back to writing the file in place, which readers could see half-written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return Failure{QStringLiteral("Glimmet.File"), 1, file.errorString()};
    }
    if (file.write(bytes) != bytes.size()) {
        const QString text = file.errorString();
        file.cancelWriting();
        return Failure{QStringLiteral("Glimmet.File"), 2, text};
    }
    // QSaveFile flushes the data to disk before the rename.
    if (!file.commit()) {
        return Failure{QStringLiteral("Glimmet.File"), 3, file.errorString()};
    }
    // The rename itself is durable only once the folder's entry is on disk too.
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

}  // namespace glimmet
