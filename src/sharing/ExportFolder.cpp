/*
 * Puts files into one revision's export folder so that a target name appears only once its content
 * is complete. copy() and write() each hand place() a function that fills a descriptor; place()
 * runs it on a uniquely named temporary, syncs and closes that, then links or renames it to the
 * target. The lease held meanwhile is what prepare() consults before deleting leftover
 * temporaries.
 */
#include "sharing/ExportFolder.h"

#include "platform/AtomicFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileErrors.h"
#include "platform/RegularFile.h"
#include "store/ActiveWriters.h"
#include "store/CaptureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace glimmet {

namespace {

Failure posixFailure(int error) {
    return {QStringLiteral("POSIX"), error, QString::fromLocal8Bit(std::strerror(error))};
}

// 0, or the errno of the write that failed.
int writeAll(int fd, const char* data, size_t size) {
    // write() may take fewer bytes than offered: if 40000 of 65536 go out, the next round starts
    // at offset 40000 with 25536 left.
    for (size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += size_t(put);
    }
    return 0;
}

}  // namespace

ExportFolder::ExportFolder(QString root, const QUuid& revision, std::shared_ptr<ActiveWriters> writers)
    : m_relative(QLatin1String(captureNames::kSharedFolder) + u'/' + captureNames::exportFolderName(revision)),
      m_writers(std::move(writers)) {
    m_path = root + u'/' + m_relative;
}

Result<void> ExportFolder::prepare() const {
    if (!QDir().mkpath(m_path)) return posixFailure(errno != 0 ? errno : EACCES);
    // Without the writers nobody can tell a stray from a copy under way.
    if (!m_writers) return {};
    const QStringList entries = QDir(m_path).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : entries) {
        // The key must be spelled exactly as place() spells it when taking the lease, or a copy
        // under way would lose its temporary.
        if (!captureNames::isExportTemporaryName(name) || m_writers->isHeld(m_relative + u'/' + name)) continue;
        ::unlink(QFile::encodeName(m_path + u'/' + name).constData());
    }
    return {};
}

// `fill` gets the open descriptor and returns 0 or an errno; it must not close the descriptor,
// which is synced afterwards.
template <typename Fill>
Result<void> ExportFolder::place(const QString& target, Existing existing, Fill fill) const {
    const QString name = captureNames::exportTemporaryName(QUuid::createUuid());
    // Held from before the file exists until its temporary name is gone.
    ActiveWriters::Lease held;
    if (m_writers) held = m_writers->hold(m_relative + u'/' + name);
    const QByteArray temporary = QFile::encodeName(m_path + u'/' + name);
    FileDescriptor out(::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!out.valid()) return posixFailure(errno);
    int error = fill(out.get());
    if (error == 0 && ::fsync(out.get()) != 0) error = errno;
    // The descriptor is closed even after an error, but a failing close is reported only when
    // nothing failed earlier.
    if (!out.reset() && error == 0) error = errno;
    const QByteArray placed = QFile::encodeName(target);
    if (error == 0) {
        // link() never replaces: a target another copy made meanwhile stays, and ours goes.
        if (existing == Existing::keep) {
            if (::link(temporary.constData(), placed.constData()) != 0 && errno != EEXIST) error = errno;
        } else if (::rename(temporary.constData(), placed.constData()) != 0) {
            error = errno;
        }
    }
    // After link() the temporary is a second name for the same file, so removing it leaves the
    // target intact. A successful rename() has already used the name up. The first error sits in
    // `error`, so unlink() can't overwrite it.
    if (existing == Existing::keep || error != 0) ::unlink(temporary.constData());
    if (error != 0) return posixFailure(error);
    // The fsync above covers the file's contents; its new name is an entry in the folder.
    syncFolder(m_path);
    return {};
}

Result<void> ExportFolder::copy(const QString& source, const QString& target) const {
    // Only spares the work of copying: a target that appears after this check is still kept, by
    // link() in place().
    if (QFileInfo::exists(target)) return {};
    const OpenedFile in = openRegularFile(source);
    if (!in.ok()) return in.error != 0 ? posixFailure(in.error) : fileErrors::corruptFile();
    return place(target, Existing::keep, [&in](int out) {
        std::array<char, 1 << 16> buffer{};
        for (;;) {
            const ssize_t got = ::read(in.fd.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            if (got == 0) return 0;
            if (const int error = writeAll(out, buffer.data(), size_t(got)); error != 0) return error;
        }
    });
}

Result<void> ExportFolder::write(const QString& target, const QByteArray& bytes, Existing existing) const {
    if (existing == Existing::keep && QFileInfo::exists(target)) return {};
    return place(target, existing,
                 [&bytes](int out) { return writeAll(out, bytes.constData(), size_t(bytes.size())); });
}

}  // namespace glimmet
