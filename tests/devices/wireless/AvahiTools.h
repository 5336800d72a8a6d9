#pragma once

#include "support/QtWait.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cctype>
#include <memory>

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

// Names of the services of a type that avahi-browse sees right now.
inline QStringList avahiBrowseNames(const QString& type) {
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"),
                 {QStringLiteral("--terminate"), QStringLiteral("--parsable"), QStringLiteral("--no-db-lookup"), type});
    if (!browse.waitForFinished(10000)) {
        browse.kill();
        browse.waitForFinished();
        return {};
    }
    QStringList names;
    for (const QByteArray& line : browse.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 6 || fields[0] != "+") continue;
        const QString name = unescapeAvahiName(fields[3]);
        if (!names.contains(name)) names.append(name);
    }
    return names;
}

// The port of a service as avahi-browse resolves it, or 0.
inline int avahiResolvePort(const QString& type, const QString& name) {
    QProcess browse;
    browse.start(QStringLiteral("avahi-browse"), {QStringLiteral("--terminate"), QStringLiteral("--parsable"),
                                                  QStringLiteral("--resolve"), QStringLiteral("--no-db-lookup"), type});
    if (!browse.waitForFinished(10000)) {
        browse.kill();
        browse.waitForFinished();
        return 0;
    }
    for (const QByteArray& line : browse.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() >= 9 && fields[0] == "=" && unescapeAvahiName(fields[3]) == name) return fields[8].toInt();
    }
    return 0;
}

// Polls avahi-browse until the name shows up (or the time is up).
inline bool avahiSees(const QString& type, const QString& name, int milliseconds = 10000) {
    return waitUntil([&] { return avahiBrowseNames(type).contains(name); }, milliseconds);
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
    bool waitEstablished(int milliseconds = 10000) {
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
