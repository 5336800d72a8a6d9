/*
 * Builds a folder path from the root down, one mkdir per part, then checks that the result is a
 * directory.
 */
#include "devices/usb/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace glimmet {

Result<void> makePrivateFolders(const QString& folder) {
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString current;
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += u'/' + part;
        // EEXIST also comes back when a plain file has that name, so here it only means going on
        // to the next part.
        if (::mkdir(QFile::encodeName(current).constData(), 0700) == 0 || errno == EEXIST) continue;
        const int error = errno;
        return Failure{QStringLiteral("Glimmet.File"), error,
                       QStringLiteral("Couldn’t create the folder “%1”: %2")
                           .arg(current, QString::fromLocal8Bit(std::strerror(error)))};
    }
    // Catches a last part that exists as a file, which the loop lets pass.
    if (!QFileInfo(path).isDir()) {
        return Failure{QStringLiteral("Glimmet.File"), ENOTDIR,
                       QStringLiteral("Couldn’t create the folder “%1”: %2")
                           .arg(path, QString::fromLocal8Bit(std::strerror(ENOTDIR)))};
    }
    return {};
}

}  // namespace glimmet
