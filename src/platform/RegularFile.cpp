/*
 * Opens files in a fixed sequence of look, open and second look, then reads them whole up to a
 * limit. Each opener returns an OpenedFile whose descriptor is valid only if every step passed,
 * and the readers turn its state into a FileContents status. Path and folder-relative calls share
 * the same two helpers.
 */
#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>

namespace glimmet {

namespace {

// Looks first, so a pipe or a device is never opened; `folder` is AT_FDCWD for a path.
OpenedFile openRegular(int folder, const QByteArray& name, FinalLink link) {
    OpenedFile opened;
    const bool follow = link == FinalLink::follow;
    if (::fstatat(folder, name.constData(), &opened.info, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        opened.error = errno;
        return opened;
    }
    // `error` stays 0 here, which readOpened reports as notRegular. A refused final link ends here
    // too, since the look describes the link itself.
    if (!S_ISREG(opened.info.st_mode)) return opened;
    // O_NONBLOCK keeps the open from waiting for a writer if a pipe took the file's place after
    // the look; O_NOFOLLOW likewise makes a newly placed link fail.
    opened.fd = FileDescriptor(
        ::openat(folder, name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW)));
    if (!opened.fd.valid()) {
        opened.error = errno;
        return opened;
    }
    // Replaces the first look's data, so the size used later belongs to the file actually open.
    if (::fstat(opened.fd.get(), &opened.info) != 0) {
        opened.error = errno;
        opened.fd.reset();
        return opened;
    }
    // Swapped for something else between the look and the open.
    if (!S_ISREG(opened.info.st_mode)) {
        opened.fd.reset();
        return opened;
    }
    // Whoever reads on gets an ordinary descriptor.
    const int flags = ::fcntl(opened.fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(opened.fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        opened.error = errno;
        opened.fd.reset();
    }
    return opened;
}

FileContents readOpened(const OpenedFile& file, qint64 limit) {
    using Status = FileContents::Status;
    FileContents contents;
    if (!file.ok()) {
        contents.status = file.missing() ? Status::missing : file.error == 0 ? Status::notRegular : Status::failed;
        contents.error = file.error;
        return contents;
    }
    const qint64 size = file.info.st_size;
    // Checked before the buffer is allocated, so an oversized file costs no memory; exactly
    // `limit` bytes still pass.
    if (size > limit) {
        contents.status = Status::tooLarge;
        return contents;
    }
    contents.bytes.resize(qsizetype(size));
    qint64 done = 0;
    // One read may return less than asked. For 10 bytes arriving as 6 and 4, `done` goes 6, then
    // 10. Bytes appended after the look are not read.
    while (done < size) {
        const ssize_t got = ::read(file.fd.get(), contents.bytes.data() + done, size_t(size - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            contents.error = errno;
            // The status keeps its default, failed, and no partial data is handed out.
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

}  // namespace

OpenedFile openRegularFile(const QString& path, FinalLink link) {
    return openRegular(AT_FDCWD, QFile::encodeName(path), link);
}

OpenedFile openRegularFileAt(int folder, const QString& name) {
    // Only a name inside the folder, never a way out of it.
    if (name.isEmpty() || name.contains(u'/')) {
        // ENOENT makes a refused name count as missing to callers.
        OpenedFile refused;
        refused.error = ENOENT;
        return refused;
    }
    return openRegular(folder, QFile::encodeName(name), FinalLink::refuse);
}

// `m_file` only borrows the descriptor. It is declared after `m_opened`, so it is destroyed first,
// while the descriptor is still open.
RegularFileDevice::RegularFileDevice(const QString& path) : m_opened(openRegularFile(path)) {
    if (m_opened.ok()) m_file.open(m_opened.fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
}

FileContents readRegularFile(const QString& path, qint64 limit, FinalLink link) {
    return readOpened(openRegularFile(path, link), limit);
}

FileContents readRegularFileAt(int folder, const QString& name, qint64 limit) {
    return readOpened(openRegularFileAt(folder, name), limit);
}

}  // namespace glimmet
