/*
 * Creates a folder path one component at a time from the top, then checks the whole path.
 */
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace glimmet {

namespace {

Failure errnoFailure(int code) { return Failure{QStringLiteral("Glimmet.Folder"), code, qt_error_string(code)}; }

}  // namespace

Result<void> makeFolderPath(const QString& path, mode_t mode) {
    // From an empty start "/a/b" yields "/a" and then "/a/b".
    QString current = QDir::isAbsolutePath(path) ? QString() : QDir::currentPath();
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        if (::mkdir(QFile::encodeName(current).constData(), mode) != 0 && errno != EEXIST) return errnoFailure(errno);
    }
    // A plain file in the way also gives EEXIST, so only this check tells it from a folder.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return errnoFailure(errno);
    if (!S_ISDIR(st.st_mode)) return errnoFailure(ENOTDIR);
    return {};
}

}  // namespace glimmet
