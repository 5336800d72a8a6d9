#include "platform/AppPaths.h"
#include "platform/UnixSignalWatcher.h"
#include "store/ThoughtShelf.h"

#include <QApplication>

#include <csignal>

int main(int argc, char** argv) {
    qputenv("AVAHI_COMPAT_NOWARN", "1");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glimmet"));
    QApplication::setOrganizationDomain(QStringLiteral("kestrow.dev"));
    QApplication::setDesktopFileName(QLatin1String(glimmet::kBundleIdentifier));
    QApplication::setQuitOnLastWindowClosed(false);

    glimmet::ThoughtShelf shelf(glimmet::defaultCapturesFolder());

    glimmet::UnixSignalWatcher signalWatcher({SIGINT, SIGTERM});
    QObject::connect(&signalWatcher, &glimmet::UnixSignalWatcher::received, &app, [&] {
        shelf.flushPendingPersist();
        QApplication::quit();
    });
    return QApplication::exec();
}
