/*
 * Asks the file manager over the session bus to select files, and falls back to opening a folder
 * when there are no files, no bus or an error reply. A folder opened straight away emits revealed
 * before reveal returns; after a bus call the signal comes later, from the event loop.
 */
#include "shell/DesktopFileReveal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace glimmet {

DesktopFileReveal::DesktopFileReveal(OpenFolder openFolder, QObject* parent)
    : QObject(parent), m_openFolder(openFolder ? std::move(openFolder) : OpenFolder([](const QString& folder) {
          return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
      })) {}

void DesktopFileReveal::openFolder(const QString& folder) {
    m_openFolder(folder);
    emit revealed(false);
}

void DesktopFileReveal::reveal(const QStringList& files, const QString& folder) {
    if (files.isEmpty()) {
        QDir().mkpath(folder);  // a failure shows up as the folder not opening
        openFolder(folder);
        return;
    }
    // Only the first file decides the fallback folder, even when the others lie elsewhere.
    const QString holder = QFileInfo(files.first()).absolutePath();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(holder);
        return;
    }
    QStringList uris;
    for (const QString& file : files) uris << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // No reply within 5000 milliseconds counts as an error, so a silent file manager also leads to
    // the folder. As a child of this object, the watcher goes with it if the reply is still
    // pending.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, holder] {
        watcher->deleteLater();
        if (watcher->isError()) {
            openFolder(holder);
        } else {
            emit revealed(true);
        }
    });
}

}  // namespace glimmet
