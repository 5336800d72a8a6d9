/*
 * Runs ffprobe as a child process and turns its text into values a test can compare. of() fills a
 * whole probe from the JSON output, while frameTimes() reads one time per line of CSV. The order
 * of index and media data comes from neither: indexBeforeData() walks the file's top-level boxes
 * itself. A failed run gives back a default probe or an empty list, not an error.
 */
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// What ffprobe says about a movie's first video stream; `ok` is false when ffprobe couldn't read it.
struct MovieProbe {
    bool ok = false;
    QString codec;
    QString profile;
    QString pixelFormat;
    int width = 0;
    int height = 0;
    // Counted by ffprobe reading through the stream (-count_frames), not taken from a number the
    // file claims.
    int frames = 0;
    double duration = 0;
    // The index ("moov") comes before the media data ("mdat").
    bool indexFirst = false;

    // Presentation times of the first video stream's frames, in seconds.
    static QList<double> frameTimes(const QString& path) {
        QList<double> times;
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                       QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time"),
                       QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
        // Also gives up when ffprobe can't start or takes over 60 s, so an empty list can mean
        // failure as well as no frames.
        if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return times;
        for (const QByteArray& line : ffprobe.readAllStandardOutput().split('\n')) {
            if (!line.trimmed().isEmpty()) times << line.trimmed().toDouble();
        }
        return times;
    }

    static MovieProbe of(const QString& path) {
        MovieProbe probe;
        QProcess ffprobe;
        ffprobe.start(QStringLiteral("ffprobe"),
                      {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                       QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_streams"),
                       QStringLiteral("-show_format"), QStringLiteral("-of"), QStringLiteral("json"), path});
        if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0) return probe;
        const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
        const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
        if (streams.isEmpty()) return probe;
        const QJsonObject s = streams.first().toObject();
        probe.ok = true;
        probe.codec = s.value(QStringLiteral("codec_name")).toString();
        probe.profile = s.value(QStringLiteral("profile")).toString();
        probe.pixelFormat = s.value(QStringLiteral("pix_fmt")).toString();
        probe.width = s.value(QStringLiteral("width")).toInt();
        probe.height = s.value(QStringLiteral("height")).toInt();
        // ffprobe writes this count, like the duration below, as a JSON string; toInt() straight
        // on the value would give 0.
        probe.frames = s.value(QStringLiteral("nb_read_frames")).toString().toInt();
        probe.duration =
            root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        probe.indexFirst = indexBeforeData(path);
        return probe;
    }

private:
    static bool indexBeforeData(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return false;
        qint64 offset = 0;
        // A box starts with a 4-byte big-endian size, which includes the header, and a 4-byte
        // type: a first box of size 32 puts the next header at offset 32.
        while (offset + 8 <= file.size()) {
            file.seek(offset);
            const QByteArray header = file.read(16);
            if (header.size() < 8) return false;
            quint64 size = (quint64(uchar(header[0])) << 24) | (quint64(uchar(header[1])) << 16) |
                           (quint64(uchar(header[2])) << 8) | quint64(uchar(header[3]));
            const QByteArray type = header.mid(4, 4);
            // A size of 1 means the real one is the 64-bit number after the type, which is why 16
            // bytes are read.
            if (size == 1 && header.size() >= 16) {
                size = 0;
                for (int i = 8; i < 16; ++i) size = (size << 8) | uchar(header[i]);
            }
            if (type == "moov") return true;
            if (type == "mdat") return false;
            // Tested after the types, so a "moov" or "mdat" of size 0 (reaching to the end of the
            // file) still gives an answer. For another box, a size of 0 would leave the walk on
            // the same spot for ever.
            if (size < 8) return false;
            offset += qint64(size);
        }
        return false;
    }
};
