/*
 * Keeps a desktop entry in the autostart folder so that the session starts the app at login. The
 * entry's text is built first and refused for a path it can't carry; only then is the folder made
 * and the file replaced, so a bad path leaves the disk untouched. The file is the sole record of
 * the state: registering writes it, unregistering removes it, and the enabled state is read from
 * it on each call. System errors come back as a Failure holding the errno code and its text.
 */
#include "platform/XdgAutostartLoginItem.h"

#include "platform/AppPaths.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace glimmet {

namespace {

const QString kDomain = QStringLiteral("Glimmet.LoginItem");

Failure errnoFailure(int code) { return Failure{kDomain, code, qt_error_string(code)}; }

// mkdir -p that keeps the reason of a failure.
Result<void> makeFolder(const QString& path) {
    // Each part is added behind a slash, so the path is taken from the root and must be absolute:
    // "/home/u/.config" makes /home, /home/u and /home/u/.config in turn.
    QString current;
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        current += u'/' + part;
        if (::mkdir(QFile::encodeName(current).constData(), 0755) != 0 && errno != EEXIST) return errnoFailure(errno);
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so stat decides whether a
    // folder stands there. It follows links, so a link to a folder will do.
    struct stat st = {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return errnoFailure(errno);
    if (!S_ISDIR(st.st_mode)) return errnoFailure(ENOTDIR);
    return {};
}

// The Exec key takes one argument in double quotes, with ", `, $ and \ escaped, and % doubled;
// the whole value is then escaped once more as a desktop-entry string.
QString quotedExecArgument(const QString& path) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : path) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    quoted.replace(u'%', QStringLiteral("%%"));
    // This must come last, as it also doubles the backslashes added in the loop: a$b becomes a\$b
    // there and a\\$b here, and one backslash in the path ends up as four.
    quoted.replace(u'\\', QStringLiteral("\\\\"));
    return quoted;
}

// Far more than any entry the app or a desktop's autostart editor writes.
constexpr qint64 kEntryLimit = 64 * 1024;

QByteArray execLine(const QString& executable) {
    return (QStringLiteral("Exec=") + quotedExecArgument(executable)).toUtf8();
}

}  // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(QString autostartFolder, QString executable)
    : m_folder(autostartFolder.isEmpty() ? configHome() + QStringLiteral("/autostart") : std::move(autostartFolder)),
      m_executable(executable.isEmpty() ? QCoreApplication::applicationFilePath() : std::move(executable)) {}

QString XdgAutostartLoginItem::entryPath() const {
    return m_folder + u'/' + QLatin1String(kBundleIdentifier) + QStringLiteral(".desktop");
}

std::optional<QByteArray> XdgAutostartLoginItem::desktopEntry(const QString& executable) {
    if (executable.isEmpty() || !QDir::isAbsolutePath(executable)) return std::nullopt;
    // A line break in the path would end the Exec line and turn the rest into lines of their own.
    for (const QChar c : executable) {
        if (c.category() == QChar::Other_Control) return std::nullopt;
    }
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Glimmet\n");
    text += QString::fromUtf8(execLine(executable)) + u'\n';
    text += QStringLiteral("Icon=") + QLatin1String(kBundleIdentifier) + u'\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

Result<void> XdgAutostartLoginItem::registerApp() {
    const auto entry = desktopEntry(m_executable);
    if (!entry) return errnoFailure(EINVAL);
    if (auto made = makeFolder(m_folder); !made) return made;
    return writeFileAtomically(entryPath(), *entry);
}

Result<void> XdgAutostartLoginItem::unregisterApp() {
    // An entry that is already gone leaves the app where the caller wanted it.
    if (::unlink(QFile::encodeName(entryPath()).constData()) != 0 && errno != ENOENT) return errnoFailure(errno);
    return {};
}

Result<void> XdgAutostartLoginItem::followRunningExecutable() {
    const FileContents entry = readRegularFile(entryPath(), kEntryLimit);
    // A missing or unreadable entry counts as success and nothing is written, so this call doesn't
    // switch on a login item the user has switched off.
    if (entry.status != FileContents::Status::read) return {};
    if (!desktopEntry(m_executable)) return errnoFailure(EINVAL);
    const QByteArray wanted = execLine(m_executable);
    // Splitting and joining on the same byte gives the other lines back unchanged, a final newline
    // included. Only the first Exec line is compared and replaced.
    QList<QByteArray> lines = entry.bytes.split('\n');
    bool found = false;
    for (QByteArray& line : lines) {
        if (!line.startsWith("Exec=")) continue;
        if (line == wanted) return {};
        line = wanted;
        found = true;
        break;
    }
    // With no Exec line to swap, the whole entry is written anew and its other lines are lost.
    if (!found) return registerApp();
    return writeFileAtomically(entryPath(), lines.join('\n'));
}

bool XdgAutostartLoginItem::isEnabled() const {
    struct stat st = {};
    // lstat looks at the link itself, so a symlink here reads as not enabled even when it leads to
    // a regular file.
    return ::lstat(QFile::encodeName(entryPath()).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace glimmet
