#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace glimmet {

class DnsServiceWatch;

// One service instance seen on the network.
struct BonjourService {
    QString name;
    QString type;
    QString domain;
    std::uint32_t interfaceIndex = 0;

    bool operator==(const BonjourService&) const = default;
};

// Watches the local network for services of one type and keeps the list of those currently seen.
// Signals are always delivered from the event loop, never from inside a daemon callback.
class BonjourBrowser : public QObject {
    Q_OBJECT

public:
    explicit BonjourBrowser(QObject* parent = nullptr);
    ~BonjourBrowser() override;

    // Starts browsing; a second call starts over with an empty list.
    void start(const QString& type);
    void cancel();

    const QList<BonjourService>& results() const { return m_results; }

signals:
    void resultsChanged();
    // The browse could not start or the daemon went away; the list keeps what was seen.
    void failed(int error);

private:
    static void onReply(unsigned flags, std::uint32_t interfaceIndex, int error, const char* name, const char* type,
                        const char* domain, void* context);
    void fail(int error);

    std::unique_ptr<DnsServiceWatch> m_watch;
    QList<BonjourService> m_results;
    bool m_active = false;
    bool m_changePosted = false;
    std::uint64_t m_generation = 0;
};

}  // namespace glimmet
