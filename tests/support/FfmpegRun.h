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
