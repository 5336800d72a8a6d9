#pragma once

#include "platform/Date.h"

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

// Gives a file, folder or link (not its target) a real modification time.
inline bool setModified(const QString& path, glimmet::Date when) {
    const double unix = when.unixSeconds();
    const double whole = std::floor(unix);
    struct timespec times[2];
    times[0].tv_sec = time_t(whole);
    times[0].tv_nsec = long((unix - whole) * 1e9);
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
