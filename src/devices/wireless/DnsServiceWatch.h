#pragma once

#include <dns_sd.h>

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>
#include <type_traits>

namespace glimmet {

struct DnsServiceRefDeleter {
    void operator()(DNSServiceRef ref) const { DNSServiceRefDeallocate(ref); }
};
using DnsServiceRefPtr = std::unique_ptr<std::remove_pointer_t<DNSServiceRef>, DnsServiceRefDeleter>;

// Owns one DNSServiceRef and feeds its replies to the callback given when it was made, from the main
// thread's event loop. The ref is deallocated with the watch, so no callback runs after it is gone.
class DnsServiceWatch : public QObject {
    Q_OBJECT

public:
    explicit DnsServiceWatch(DnsServiceRefPtr ref, QObject* parent = nullptr);
    ~DnsServiceWatch() override;

signals:
    // The connection to the daemon broke; no further replies will come.
    void broken(int error);

private:
    void process();

    DnsServiceRefPtr m_ref;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// The outcome of a DNSService call that made `raw`: a watch over it, or none when `error` says the call
// failed. Failures, then and later, reach `onFailure` queued on `context`'s thread, never from inside
// the caller or the daemon library.
std::unique_ptr<DnsServiceWatch> watchService(DNSServiceErrorType error, DNSServiceRef raw, QObject* context,
                                              std::function<void(int)> onFailure);

// Avahi's compatibility layer prints a warning to stderr on first use unless told not to; called before
// every DNSService call, it says so once.
void quietDnsServiceCompat();

// The text of a dns_sd error code, for the log.
const char* dnsServiceErrorName(DNSServiceErrorType error);

}  // namespace glimmet
