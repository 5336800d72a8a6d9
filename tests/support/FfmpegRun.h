#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// Runs the ffmpeg tool to make a fixture; returns its error output on failure, empty on success.
inline QString runFfmpeg(const QStringList& arguments) {
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-nostdin"), QStringLiteral("-loglevel"),
                                                       QStringLiteral("error"), QStringLiteral("-y")} +
                                               arguments);
    if (!ffmpeg.waitForFinished(120000)) return QStringLiteral("ffmpeg did not finish");
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        const QString error = QString::fromUtf8(ffmpeg.readAllStandardError());
        return error.isEmpty() ? QStringLiteral("ffmpeg failed") : error;
    }
    return {};
}

// A 10 s recording at a phone screen's size (1170×2532, 30 frames a second, H.264) for benchmarks;
// the error output on failure, empty on success.
inline QString makePhoneRecording(const QString& path) {
    return runFfmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      QStringLiteral("testsrc2=size=1170x2532:rate=30"), QStringLiteral("-t"), QStringLiteral("10"),
                      QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"),
                      QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("veryfast"), path});
}
