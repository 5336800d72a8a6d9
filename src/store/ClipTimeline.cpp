/*
 * Reads, writes and interprets the JSON sidecar that holds a capture's timeline. Loading prefers a
 * version still queued in the shared SidecarWriter over the one on disk, and saving waits for that
 * queue first, so older data cannot land over newer. A sidecar that cannot be read is renamed
 * aside rather than overwritten when the caller asks for that. Every successful write takes the
 * next number from a process-wide counter, by which callers can tell that a timeline has changed.
 */
#include "store/ClipTimeline.h"

#include "platform/AtomicFile.h"
#include "platform/JsonText.h"
#include "platform/RegularFile.h"
#include "platform/Uuid.h"
#include "store/CaptureNames.h"
#include "store/SidecarReader.h"
#include "store/SidecarWriter.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QMutex>

#include <atomic>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>

namespace glimmet {

namespace {

// The first change gets number 1, which leaves 0 to mean "not changed in this process".
std::atomic<std::uint64_t> g_generation{0};

// The mutex guards the map. Keys are sidecar file names without their folder, so "a.png" and
// "a.mp4" share one entry, as they share one sidecar.
struct Saves {
    QMutex mutex;
    QHash<QString, std::uint64_t> generationByName;
};

Saves& saves() {
    static Saves s;
    return s;
}

// Empty for media that can have no sidecar; nothing is ever saved under that.
QString sidecarFileName(const QString& mediaPath) {
    // Without a slash lastIndexOf gives -1, so the name starts at 0 and the whole path is taken.
    return captureNames::sidecarName(mediaPath.mid(mediaPath.lastIndexOf(u'/') + 1)).value_or(QString());
}

const QString kDomain = QStringLiteral("Glimmet.Timeline");

Failure decodingError(const QString& what) {
    return Failure{kDomain, 2, QStringLiteral("The timeline sidecar is not valid: %1.").arg(what)};
}

bool finite(double v) { return std::isfinite(v); }
// An absent value passes, since it is not written at all.
bool finite(const std::optional<double>& v) { return !v || std::isfinite(*v); }

bool allFinite(const ClipTimeline& t) {
    if (!finite(t.trimStart) || !finite(t.trimEnd) || !finite(t.liveDuration)) return false;
    for (const auto* holds : {&t.holds, &t.freezes}) {
        if (!*holds) continue;
        for (const ClipTimeline::Hold& h : **holds)
            if (!finite(h.at) || !finite(h.duration)) return false;
    }
    for (const ClipTimeline::Mark& m : t.marks) {
        if (!finite(m.end)) return false;
        for (const ClipTimeline::Sample& s : m.samples)
            if (!finite(s.point.x()) || !finite(s.point.y()) || !finite(s.time)) return false;
    }
    for (const ClipTimeline::Voice& v : t.voice)
        if (!finite(v.start)) return false;
    return true;
}

// Numbers as a Qt JSON document writes them, so a save writes the bytes it always wrote: whole ones up
// to 2^53 as integers, the rest shortest.
void appendNumber(QByteArray& out, double d) {
    // So 3.0 becomes "3" and 0.5 stays "0.5". The bound also keeps the cast within what qint64 can
    // hold.
    if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
        out += QByteArray::number(qint64(d));
    else
        out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

void appendHolds(QByteArray& out, const QList<ClipTimeline::Hold>& holds) {
    out += '[';
    for (qsizetype i = 0; i < holds.size(); ++i) {
        if (i) out += ',';
        out += "{\"at\":";
        appendNumber(out, holds.at(i).at);
        out += ",\"duration\":";
        appendNumber(out, holds.at(i).duration);
        out += '}';
    }
    out += ']';
}

}  // namespace

QList<QPointF> ClipTimeline::Mark::visiblePoints(double t) const {
    // Written so that a NaN end or time counts as "not yet" / "already gone".
    if (end && !(*end > t)) return {};
    // Counting stops at the first sample later than t, so samples are expected in order of time.
    qsizetype n = 0;
    while (n < samples.size() && samples.at(n).time <= t) ++n;
    // A lone sample is a dot, but a longer stroke waits for its second point: with times 1.0 and
    // 1.2 nothing shows at 1.1 and both points show at 1.2.
    if (n == 0 || (samples.size() > 1 && n < 2)) return {};
    QList<QPointF> points;
    points.reserve(n);
    for (qsizetype i = 0; i < n; ++i) points.append(samples.at(i).point);
    return points;
}

bool ClipTimeline::Mark::isVisible(double t) const {
    // The end is exclusive: a mark that ends at 5 is gone at exactly 5.
    if (end && !(*end > t)) return false;
    if (samples.isEmpty()) return false;
    // The same rule as in visiblePoints, answered without building the list; the two must change
    // together.
    const Sample& first = samples.size() == 1 ? samples.at(0) : samples.at(1);
    return t >= first.time;
}

bool ClipTimeline::needsRender() const {
    // A list that is present but empty asks for no render, and neither do liveDuration or
    // revision.
    return trimStart || trimEnd || !voice.isEmpty() || !marks.isEmpty() || (holds && !holds->isEmpty()) ||
           (freezes && !freezes->isEmpty());
}

Result<QByteArray> ClipTimeline::encode() const {
    // JSON has no form for NaN or infinity, so one such value refuses the whole timeline before
    // any text is built.
    if (!allFinite(*this)) {
        return Failure{kDomain, 1,
                       QStringLiteral("Couldn’t save the timeline: it holds a time or position that isn’t a number.")};
    }
    // Written directly, keys in the order a Qt JSON document keeps them, byte for byte as it writes
    // them: building the document first costs seconds for a sidecar of many marks.
    QByteArray out;
    out.reserve(64 + 64 * marks.size() + 64 * voice.size());
    out += '{';
    const auto key = [&out](const char* name) {
        // A size above 1 means that something already follows the opening brace.
        if (out.size() > 1) out += ',';
        out += '"';
        out += name;
        out += "\":";
    };
    // Keys go out in alphabetical order, so a new one belongs at its alphabetical place. A list
    // that is present but empty is written as [], which keeps it distinct from an absent one.
    if (freezes) {
        key("freezes");
        appendHolds(out, *freezes);
    }
    if (holds) {
        key("holds");
        appendHolds(out, *holds);
    }
    if (liveDuration) {
        key("liveDuration");
        appendNumber(out, *liveDuration);
    }
    // Written even when empty, like "voice" below.
    key("marks");
    out += '[';
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const Mark& m = marks.at(i);
        if (i) out += ',';
        out += '{';
        if (m.end) {
            out += "\"end\":";
            appendNumber(out, *m.end);
            // The comma can go with "end" because "samples" always follows it.
            out += ',';
        }
        out += "\"samples\":[";
        for (qsizetype j = 0; j < m.samples.size(); ++j) {
            const Sample& sample = m.samples.at(j);
            if (j) out += ',';
            out += "{\"point\":[";
            appendNumber(out, sample.point.x());
            out += ',';
            appendNumber(out, sample.point.y());
            out += "],\"time\":";
            appendNumber(out, sample.time);
            out += '}';
        }
        out += "]}";
    }
    out += ']';
    if (revision) {
        key("revision");
        appendJsonString(out, uuidText(*revision));
    }
    if (trimEnd) {
        key("trimEnd");
        appendNumber(out, *trimEnd);
    }
    if (trimStart) {
        key("trimStart");
        appendNumber(out, *trimStart);
    }
    key("voice");
    out += '[';
    for (qsizetype i = 0; i < voice.size(); ++i) {
        if (i) out += ',';
        out += "{\"file\":";
        appendJsonString(out, voice.at(i).file);
        out += ",\"start\":";
        appendNumber(out, voice.at(i).start);
        out += '}';
    }
    out += ']';
    out += '}';
    return out;
}

Result<ClipTimeline> ClipTimeline::decode(const QByteArray& bytes) {
    SidecarReader reader(bytes);
    auto timeline = reader.read();
    if (!timeline) return decodingError(reader.why());
    // Moved out, because a timeline can hold many samples and the local one is done with.
    return std::move(*timeline);
}

std::optional<QString> ClipTimeline::sidecarPath(const QString& mediaPath) {
    const qsizetype slash = mediaPath.lastIndexOf(u'/');
    const auto name = captureNames::sidecarName(mediaPath.mid(slash + 1));
    if (!name) return std::nullopt;
    // The folder part keeps its slash: "/x/clip.mp4" gives "/x/clip.json", and a bare "clip.mp4"
    // gives "clip.json".
    return mediaPath.left(slash + 1) + *name;
}

namespace {

Result<ClipTimeline> loadFromDisk(const QString& path) {
    using Status = FileContents::Status;
    const FileContents file = readRegularFile(path, ClipTimeline::kLargestSidecar);
    switch (file.status) {
        case Status::read: return ClipTimeline::decode(file.bytes);
        // No sidecar simply means an unedited capture, so this is an empty timeline and not a
        // failure.
        case Status::missing: return ClipTimeline{};
        case Status::notRegular: return decodingError(QStringLiteral("not a regular file"));
        case Status::tooLarge: return decodingError(QStringLiteral("too large"));
        case Status::failed: break;
    }
    return Failure{kDomain, 3, QString::fromLocal8Bit(std::strerror(file.error))};
}

Result<void> setAsideOnDisk(const QString& mediaPath) {
    const auto path = ClipTimeline::sidecarPath(mediaPath);
    // Decoding the file is the test: one that reads well, or is missing, loads without error and
    // stays where it is.
    if (!path || loadFromDisk(*path).ok()) return {};
    const qsizetype slash = mediaPath.lastIndexOf(u'/');
    const auto aside = captureNames::unreadableSidecarName(mediaPath.mid(slash + 1));
    if (!aside) return {};
    const QString target = mediaPath.left(slash + 1) + *aside;
    // Never over an earlier copy: that one may hold narration names too.
    if (::renameat2(AT_FDCWD, QFile::encodeName(*path).constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                    RENAME_NOREPLACE) != 0)
        return Failure{kDomain, 5, QString::fromLocal8Bit(std::strerror(errno))};
    // An existing copy makes the rename fail instead, and the unreadable sidecar then stays in
    // place.
    return {};
}

}  // namespace

Result<ClipTimeline> ClipTimeline::load(const QString& mediaPath) {
    const auto path = sidecarPath(mediaPath);
    if (!path) return ClipTimeline{};
    // Marks drawn a moment ago may not be on disk yet.
    if (auto queued = SidecarWriter::shared().queued(*path)) return std::move(*queued);
    return loadFromDisk(*path);
}

Result<void> ClipTimeline::setAsideUnreadable(const QString& mediaPath) {
    const auto path = sidecarPath(mediaPath);
    if (path) {
        // A queued write that sets aside whatever it finds on disk does it before it writes; one that
        // writes over it is waited for.
        if (SidecarWriter::shared().setsAside(*path)) return {};
        // After the wait the disk holds the outcome of that write, so the check below judges the
        // latest file.
        SidecarWriter::shared().waitFor(*path);
    }
    return setAsideOnDisk(mediaPath);
}

Result<void> ClipTimeline::save(const QString& mediaPath) const {
    // Never under a write still queued: that one would land over this.
    if (const auto path = sidecarPath(mediaPath)) SidecarWriter::shared().waitFor(*path);
    // Despite its name this writes at once, in the calling thread, without looking at the queue.
    return writeQueued(mediaPath);
}

Result<void> ClipTimeline::writeOverUnreadable(const QString& mediaPath) const {
    // A failed rename ends here, before the unreadable file could be written over.
    if (auto aside = setAsideOnDisk(mediaPath); !aside) return aside;
    return writeQueued(mediaPath);
}

Result<void> ClipTimeline::writeQueued(const QString& mediaPath) const {
    const auto path = sidecarPath(mediaPath);
    if (!path) return Failure{kDomain, 4, QStringLiteral("This capture’s name leaves no room for a timeline sidecar.")};
    // Encoding comes before any write, so a timeline that cannot be encoded leaves the old sidecar
    // untouched.
    const auto bytes = encode();
    if (!bytes) return bytes.failure();
    const auto written = writeFileAtomically(*path, *bytes);
    if (!written) return written.failure();
    // Counted only once the write has succeeded; a failed save leaves the capture's number as it
    // was.
    countChange(mediaPath);
    return {};
}

void ClipTimeline::countChange(const QString& mediaPath) {
    Saves& s = saves();
    const QMutexLocker lock(&s.mutex);
    // fetch_add returns the old value, hence the + 1. It runs under the lock, so a thread that
    // sees the new total and then asks for this name waits until the entry is there.
    s.generationByName.insert(sidecarFileName(mediaPath), g_generation.fetch_add(1) + 1);
}

std::uint64_t ClipTimeline::generation() { return g_generation.load(); }

std::uint64_t ClipTimeline::savedGeneration(const QString& mediaPath) {
    Saves& s = saves();
    const QMutexLocker lock(&s.mutex);
    return s.generationByName.value(sidecarFileName(mediaPath), 0);
}

}  // namespace glimmet
