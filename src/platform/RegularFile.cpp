#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace glimmet {

OpenedFile openRegularFile(const QString& path) {
    OpenedFile opened;
    const QByteArray encoded = QFile::encodeName(path);
    if (::lstat(encoded.constData(), &opened.info) != 0) {
        opened.error = errno;
        return opened;
    }
    if (!S_ISREG(opened.info.st_mode)) return opened;
    opened.fd = FileDescriptor(::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.fd.valid()) {
        opened.error = errno;
        return opened;
    }
    if (::fstat(opened.fd.get(), &opened.info) != 0) {
        opened.error = errno;
        opened.fd.reset();
        return opened;
    }
    // Swapped for something else between the look and the open.
    if (!S_ISREG(opened.info.st_mode)) opened.fd.reset();
    return opened;
}

FileContents readRegularFile(const QString& path, qint64 limit) {
    using Status = FileContents::Status;
    FileContents contents;
    const OpenedFile file = openRegularFile(path);
    if (!file.ok()) {
        contents.status = file.missing() ? Status::missing : file.error == 0 ? Status::notRegular : Status::failed;
        contents.error = file.error;
        return contents;
    }
    const qint64 size = file.info.st_size;
    if (size > limit) {
        contents.status = Status::tooLarge;
        return contents;
    }
    contents.bytes.resize(qsizetype(size));
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::read(file.fd.get(), contents.bytes.data() + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            contents.error = errno;
            contents.bytes.clear();
            return contents;
        }
        if (got == 0) break;  // it shrank since the look
        done += got;
    }
    contents.bytes.truncate(qsizetype(done));
    contents.status = Status::read;
    return contents;
}

}  // namespace glimmet
