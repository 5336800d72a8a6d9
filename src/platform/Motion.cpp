#include "platform/Motion.h"

#include <QProcess>
#include <QStandardPaths>

namespace glimmet {

SystemMotion::SystemMotion() {
    const QByteArray forced = qgetenv("GLIMMET_REDUCE_MOTION");
    if (!forced.isEmpty()) {
        m_reduce = forced != "0";
        return;
    }
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty()) return;
    QProcess process;
    process.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                              QStringLiteral("enable-animations")});
    // Read once at start; a desktop without the key answers quickly with an error.
    if (process.waitForFinished(1000) && process.exitCode() == 0)
        m_reduce = process.readAllStandardOutput().trimmed() == "false";
}

}  // namespace glimmet
