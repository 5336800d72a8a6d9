#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>

#include <sys/stat.h>

namespace glimmet {

// Opening files that come from outside or that anyone could replace (a capture, a sidecar, the manifest,
// an import): only a regular file is ever read. The path is looked at first, so a pipe or a device in its
// place is never opened; the open never waits for a writer, and what it opened is checked once more on
// the descriptor that is then read. Captures are never links, so by default a final link is refused.
struct OpenedFile {
    FileDescriptor fd;
    // errno of a failed look or open; 0 with no descriptor when the path is not a regular file.
    int error = 0;
    struct stat info {};

    bool ok() const { return fd.valid(); }
    bool missing() const { return error == ENOENT || error == ENOTDIR; }
};

enum class FinalLink { refuse, follow };

OpenedFile openRegularFile(const QString& path, FinalLink link = FinalLink::refuse);
// The same for a name directly inside the folder open at `folder`.
OpenedFile openRegularFileAt(int folder, const QString& name);

// A regular file opened as above, as a device for readers that take one (an image reader): it reads the
// checked descriptor, which stays open as long as this lives.
class RegularFileDevice {
public:
    explicit RegularFileDevice(const QString& path);
    RegularFileDevice(const RegularFileDevice&) = delete;
    RegularFileDevice& operator=(const RegularFileDevice&) = delete;

    // None when the path holds no regular file.
    QIODevice* device() { return m_file.isOpen() ? &m_file : nullptr; }

private:
    OpenedFile m_opened;
    QFile m_file;
};

struct FileContents {
    enum class Status { read, missing, notRegular, tooLarge, failed };

    Status status = Status::failed;
    QByteArray bytes;
    // errno of a failed read.
    int error = 0;
};

// The whole of a regular file of at most `limit` bytes, read in the size the open file reports.
FileContents readRegularFile(const QString& path, qint64 limit, FinalLink link = FinalLink::refuse);
// The same for a name directly inside the folder open at `folder`.
FileContents readRegularFileAt(int folder, const QString& name, qint64 limit);

}  // namespace glimmet
