#pragma once

#include "support/QtWait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cctype>
#include <memory>
#include <optional>

// The command-line tools of the Avahi daemon that with-avahi.sh started, as a second party on the network.

// avahi-browse --parsable writes unusual characters of a name as \DDD (decimal).
inline QString unescapeAvahiName(const QByteArray& raw) {
    QByteArray bytes;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const bool escape = raw[i] == '\\' && i + 3 < raw.size() && std::isdigit(raw[i + 1]) &&
                            std::isdigit(raw[i + 2]) && std::isdigit(raw[i + 3]);
        if (escape) {
            bytes.append(char(raw.mid(i + 1, 3).toInt()));
            i += 3;
        } else {
            bytes.append(raw[i]);
        }
    }
    return QString::fromUtf8(bytes);
}

// One run of avahi-browse --terminate with the given extra arguments: its output, or none when it did
// not finish or failed. A look-up that failed says nothing about the network, so no caller reads it as
// an answer.
inline std::optional<QByteArray> avahiBrowseOnce(const QString& type, const QStringList& extra = {}) {
    QProcess browse;
    browse.start(
        QStringLiteral("avahi-browse"),
        QStringList{QStringLiteral("--terminate"), QStringLiteral("--parsable"), QStringLiteral("--no-db-lookup")} +
            extra + QStringList{type});
    if (!browse.waitForFinished(30000)) {
        browse.kill();
        browse.waitForFinished();
        return std::nullopt;
    }
    if (browse.exitStatus() != QProcess::NormalExit || browse.exitCode() != 0) return std::nullopt;
    return browse.readAllStandardOutput();
}

// Names of the services of a type that one avahi-browse run saw; none when the run failed.
inline std::optional<QStringList> avahiBrowseNamesOnce(const QString& type) {
    const auto output = avahiBrowseOnce(type);
    if (!output) return std::nullopt;
    QStringList names;
    for (const QByteArray& line : output->split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 6 || fields[0] != "+") continue;
        const QString name = unescapeAvahiName(fields[3]);
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

// The names avahi-browse sees now, retried until a run finishes; none when none did in time.
inline std::optional<QStringList> avahiBrowseNames(const QString& type, int milliseconds = kDaemonWait) {
    std::optional<QStringList> names;
    waitUntil([&] { return (names = avahiBrowseNamesOnce(type)).has_value(); }, milliseconds);
    return names;
}

// Browses until the name shows up (or the time is up).
inline bool avahiSees(const QString& type, const QString& name, int milliseconds = kDaemonWait) {
    return waitUntil(
        [&] {
            const auto names = avahiBrowseNamesOnce(type);
            return names && names->contains(name);
        },
        milliseconds);
}

// Browses until a run that worked no longer lists the name (or the time is up).
inline bool avahiForgets(const QString& type, const QString& name, int milliseconds = kDaemonWait) {
    return waitUntil(
        [&] {
            const auto names = avahiBrowseNamesOnce(type);
            return names && !names->contains(name);
        },
        milliseconds);
}

// The port of a service as avahi-browse resolves it; a resolution that timed out or came back empty
// (a loaded daemon) is tried again. 0 when none worked in time.
inline int avahiResolvePort(const QString& type, const QString& name, int milliseconds = kDaemonWait) {
    int port = 0;
    waitUntil(
        [&] {
            const auto output = avahiBrowseOnce(type, {QStringLiteral("--resolve")});
            if (!output) return false;
            for (const QByteArray& line : output->split('\n')) {
                const QList<QByteArray> fields = line.split(';');
                if (fields.size() >= 9 && fields[0] == "=" && unescapeAvahiName(fields[3]) == name)
                    port = fields[8].toInt();
                if (port != 0) return true;
            }
            return false;
        },
        milliseconds);
    return port;
}

// avahi-publish -s NAME TYPE PORT for as long as the object lives.
class AvahiPublisher {
public:
    AvahiPublisher(const QString& name, const QString& type, int port) : m_process(std::make_unique<QProcess>()) {
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->start(QStringLiteral("avahi-publish"), {QStringLiteral("-s"), name, type, QString::number(port)});
    }
    ~AvahiPublisher() { stop(); }
    AvahiPublisher(const AvahiPublisher&) = delete;
    AvahiPublisher& operator=(const AvahiPublisher&) = delete;

    // True once the daemon reports the service established.
    bool waitEstablished(int milliseconds = kDaemonWait) {
        return waitUntil(
            [&] {
                m_output += m_process->readAll();
                return m_output.contains("Established under name");
            },
            milliseconds);
    }
    void stop() {
        if (m_process->state() == QProcess::NotRunning) return;
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished();
        }
    }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_output;
};
