/*
 * Imports files through a queue of runs of which only the front one is active. start() appends a
 * run, next() hands one source at a time to importInto on a background task, and the watcher's
 * handler, back on this object's thread, reports the file and calls next() again. finish() removes
 * the run, reports its outcome and begins the following one. The queue, the position and the
 * running flag are used on the object's thread alone, so they need no lock; the task gets copies
 * of its two paths.
 */
#include "studio/MediaImporter.h"

#include "devices/session/PreviewCodec.h"
#include "media/MovieIndexCheck.h"
#include "platform/AtomicFile.h"
#include "platform/Background.h"
#include "platform/FileErrors.h"
#include "platform/RegularFile.h"
#include "platform/Uuid.h"

#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMimeData>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmet {

namespace {

const QString kDomain = QStringLiteral("Glimmet.File");

QString nameOf(const QString& source) { return QFileInfo(source).fileName(); }

Failure readFailure(int error, const QString& source) {
    const QString name = nameOf(source);
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return {kDomain, 260,
                    QStringLiteral("The file “") + name +
                        QStringLiteral("” couldn’t be opened because there is no such file.")};
        case EACCES:
        case EPERM:
            return {kDomain, 257,
                    QStringLiteral("The file “") + name +
                        QStringLiteral("” couldn’t be opened because you don’t have permission to view it.")};
        default: return {kDomain, 256, QStringLiteral("The file “") + name + QStringLiteral("” couldn’t be opened.")};
    }
}

// An exhausted quota is reported like a full disk; other errors share the general message.
Failure writeFailure(int error) {
    if (error == ENOSPC || error == EDQUOT)
        return {kDomain, 640, QStringLiteral("The file couldn’t be saved because there isn’t enough space.")};
    return {kDomain, 512, QStringLiteral("The file couldn’t be saved.")};
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The first bytes must say what the extension promises; nothing is decoded.
bool looksLike(int fd, const QString& extension) {
    // Reading with pread leaves the file offset where it was, so copyTo still starts at the first
    // byte afterwards.
    std::array<char, 12> head{};
    ssize_t got = 0;
    do {
        got = ::pread(fd, head.data(), head.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (extension == QLatin1String(".png")) {
        static const char signature[] = "\x89PNG\r\n\x1a\n";
        return got >= 8 && std::memcmp(head.data(), signature, 8) == 0;
    }
    // An ISO base media file starts with one of its top-level boxes.
    if (got < 8) return false;
    // A box begins with a four-byte size followed by its four-character type, so the type sits in
    // bytes 4 to 7. Only the type is compared; the size is ignored here.
    const QByteArray box(head.data() + 4, 4);
    static const QList<QByteArray> boxes = {"ftyp", "styp", "moov", "mdat", "free", "skip", "wide", "pdin", "uuid"};
    return boxes.contains(box);
}

// Writes everything under the ".partial" name and renames it at the end, so the destination name
// never stands for a half-written file. A failure after the temporary file was created removes it
// again.
Result<void> copyTo(int from, const QString& source, const QString& destination) {
    const QString temporary = destination + QStringLiteral(".partial");
    const QByteArray temporaryPath = encoded(temporary);
    // O_EXCL makes a file already using the temporary name an error instead of overwriting it.
    // That failure returns without unlinking, because the file is not this call's own.
    FileDescriptor to(::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!to.valid()) return writeFailure(errno);
    // Callers build the Failure from errno as the argument, before the close and unlink in here
    // can change errno.
    const auto fail = [&](const Failure& failure) -> Result<void> {
        to.reset();
        ::unlink(temporaryPath.constData());
        return failure;
    };

    std::array<char, 256 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(readFailure(errno, source));
        }
        if (got == 0) break;
        // write() may take fewer bytes than offered. If 262144 were read and the first call takes
        // 100000, the next one offers the remaining 162144 from that point.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(to.get(), buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return fail(writeFailure(errno));
            }
            written += put;
        }
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete contents. Closing can report a late write error too, so its result is checked as
    // well.
    if (::fsync(to.get()) != 0) return fail(writeFailure(errno));
    if (!to.reset()) return fail(writeFailure(errno));
    if (::rename(temporaryPath.constData(), encoded(destination).constData()) != 0) return fail(writeFailure(errno));
    syncFolder(QFileInfo(destination).absolutePath());
    return {};
}

// Reads the whole JPEG into memory and saves it re-encoded as PNG. No signature check comes first:
// data that PreviewCodec cannot turn into a PNG ends as a corrupt file.
Result<void> convertTo(int from, const QString& source, const QString& destination) {
    struct stat info {};
    if (::fstat(from, &info) != 0) return readFailure(errno, source);
    // Checked before reserve(), so that an oversized file never leads to an allocation of its
    // size.
    if (info.st_size > MediaImporter::kMaxJpegBytes) return MediaImporter::corruptFile();
    QByteArray data;
    data.reserve(qsizetype(info.st_size));
    std::array<char, 256 * 1024> buffer{};
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return readFailure(errno, source);
        }
        if (got == 0) break;
        // The file may grow while it is read.
        if (data.size() + got > MediaImporter::kMaxJpegBytes) return MediaImporter::corruptFile();
        data.append(buffer.data(), got);
    }
    const auto png = PreviewCodec::toPNG(data);
    if (!png) return MediaImporter::corruptFile();
    // The writer's own error is not passed on; 0 selects the general save failure.
    if (!writeFileAtomically(destination, *png).ok()) return writeFailure(0);
    return {};
}

}  // namespace

MediaImporter::MediaImporter(QString folder, std::shared_ptr<ActiveWriters> writers, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_writers(std::move(writers)) {}

MediaImporter::~MediaImporter() = default;

Failure MediaImporter::unsupportedType() {
    return {kDomain, 262,
            QStringLiteral("The file couldn’t be opened because the specified URL type isn’t supported.")};
}

Failure MediaImporter::corruptFile() { return fileErrors::corruptFile(); }

QList<QUrl> MediaImporter::droppedUrls(const QMimeData& data) {
    QList<QUrl> urls;
    for (const QUrl& url : data.urls())
        if (url.isValid()) urls.append(url);
    return urls;
}

QStringList MediaImporter::localFiles(const QList<QUrl>& urls) {
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isValid() || !url.isLocalFile()) continue;
        // file://localhost/… is this machine too, where toLocalFile() would make //localhost/… of it.
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) continue;
        // Full decoding turns %20 into a space and also %00 into a NUL character, which is why the
        // path is searched for NUL below.
        QString path = url.path(QUrl::FullyDecoded);
        // //name is /name here, but would be offered again as a file of the host "name".
        while (path.startsWith(QLatin1String("//"))) path.remove(0, 1);
        if (!path.startsWith(u'/') || path.contains(QChar(u'\0'))) continue;
        files.append(path);
    }
    return files;
}

// The result is the extension of the imported file, not of the source: "photo.JPEG" gives ".png",
// because JPEG stills are converted on the way in.
std::optional<QString> MediaImporter::destinationExtension(const QString& source) {
    const QString extension = QFileInfo(source).suffix().toLower();
    if (extension == QLatin1String("mp4")) return QStringLiteral(".mp4");
    if (extension == QLatin1String("png") || extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return QStringLiteral(".png");
    return std::nullopt;
}

// Type, contents and copy all work on the one descriptor opened here, so the file that was checked
// is the file that is read, even if the path is replaced meanwhile.
Result<void> MediaImporter::importInto(const QString& source, const QString& destination) {
    const auto extension = destinationExtension(source);
    if (!extension) return unsupportedType();
    const OpenedFile from = openRegularFile(source);
    if (!from.ok()) return readFailure(from.error, source);

    // The destination extension is ".png" for JPEG and PNG sources alike, so the source's own
    // suffix has to tell them apart.
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return convertTo(from.fd.get(), source, destination);
    if (!looksLike(from.fd.get(), *extension)) return corruptFile();
    // Every later open of a movie whose tables claim more than its bytes can hold would cost gigabytes.
    if (*extension == QLatin1String(".mp4") && !media::movieIndexFits(from.fd.get(), from.info.st_size))
        return corruptFile();
    return copyTo(from.fd.get(), source, destination);
}

void MediaImporter::start(Run run) {
    m_runs.push_back(std::move(run));
    if (m_running) return;
    // Set before `begin` runs, so a start() called from that callback only queues its run.
    m_running = true;
    m_position = 0;
    if (m_runs.front().begin) m_runs.front().begin();
    next();
}

void MediaImporter::next() {
    const Run& run = m_runs.front();
    // A run with no sources ends here at once, without a failure.
    if (m_position >= run.sources.size()) return finish(std::nullopt);
    const QString source = run.sources.at(m_position++);
    const auto extension = destinationExtension(source);
    // An unsupported file ends the whole run. Files imported before it stay, and those after it
    // are not tried; a failed import below does the same.
    if (!extension) return finish(unsupportedType());

    // A fresh UUID keeps two sources of the same name apart, so "clip.MP4" arrives as the UUID
    // followed by ".mp4".
    const QString name = uuidText(QUuid::createUuid()) + *extension;
    const QString destination = m_folder + u'/' + name;
    // No sweep may take the file between its arrival and its filing.
    auto leases = std::make_shared<std::array<ActiveWriters::Lease, 2>>();
    (*leases)[0] = m_writers->hold(name);
    (*leases)[1] = m_writers->hold(name + QStringLiteral(".partial"));

    // As a child of the importer, the watcher goes away with it and the handler no longer runs.
    // The task captures no `this`, so it can outlive the importer.
    auto* watcher = new QFutureWatcher<Result<void>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, destination, leases] {
        watcher->deleteLater();
        const Result<void> result = watcher->result();
        if (!result.ok()) return finish(result.failure());
        // New runs are appended at the back, so the front is still the run this file belongs to.
        if (m_runs.front().imported) m_runs.front().imported(destination);
        next();
    });
    // Set only after the connection is made, so that even a task that ends at once is noticed.
    watcher->setFuture(
        QtConcurrent::run(backgroundTasks(), [source, destination] { return importInto(source, destination); }));
}

// The run leaves the queue and the flag is cleared before `finished` is called. A start() from
// inside that callback can therefore begin at once; with other runs waiting, it appends its own
// and begins the oldest.
void MediaImporter::finish(const std::optional<Failure>& failure) {
    Run run = std::move(m_runs.front());
    m_runs.pop_front();
    m_running = false;
    if (run.finished) run.finished(failure);
    // `finished` may have started another import already.
    if (m_running || m_runs.empty()) return;
    m_running = true;
    m_position = 0;
    if (m_runs.front().begin) m_runs.front().begin();
    next();
}

Failure MediaImporter::unreadable(int error, const QString& source) { return readFailure(error, source); }

}  // namespace glimmet
