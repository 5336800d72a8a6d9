#pragma once

#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

// The built app running as its own process on the test's X display, with its settings and captures in a
// temporary home; stopped by its process id.
class GlimmetProcess {
public:
    GlimmetProcess() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.file(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("GLIMMET_REDUCE_MOTION"), QStringLiteral("0"));
        env.remove(QStringLiteral("XCTestConfigurationFilePath"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }
    ~GlimmetProcess() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool start(const QString& program = QStringLiteral(GLIMMET_BINARY_DIR "/src/app/glimmet"),
               const QStringList& arguments = {}) {
        process.start(program, arguments);
        return process.waitForStarted(5000);
    }
    // The folders the app keeps its settings and captures in.
    QString configFolder() const { return home.file(QStringLiteral("config/dev.kestrow.glimmet")); }
    QString capturesFolder() const { return home.file(QStringLiteral("data/dev.kestrow.glimmet/Captures")); }

    // The island window while it is on screen.
    QStringList visibleIslands() const {
        return QString::fromLatin1(
                   output(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^Glimmet$"}))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    bool waitForIsland(bool visible, int ms = 8000) const {
        return waitUntil([&] { return visibleIslands().isEmpty() != visible; }, ms);
    }

    static QByteArray output(const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        p.waitForFinished(10000);
        return p.readAllStandardOutput().trimmed();
    }
    static bool key(const QString& combination) {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), combination}) == 0;
    }

    // A screenshot of the whole screen, kept in the build folder to look at.
    static QImage screenshot(const QString& name) {
        const QString path = QStringLiteral(GLIMMET_BINARY_DIR "/tests/app/") + name;
        if (QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}) != 0)
            return {};
        return QImage(path);
    }
    // The smallest rectangle holding every pixel brighter than the black desktop of the bare X server.
    static QRect litArea(const QImage& image) {
        QRect area;
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                if (std::max({qRed(p), qGreen(p), qBlue(p)}) > 6) area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    }

    TempFolder home;
    QProcess process;
};
