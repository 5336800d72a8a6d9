/*
 * Drives a DNS-SD ref from the event loop: a socket notifier on the ref's descriptor wakes
 * process(), which lets the library read the reply and run the callback registered with the ref.
 * watchService() turns the outcome of a call into such a watch or a queued failure report, so a
 * caller handles early and late failures in one place.
 */
#include "devices/wireless/DnsServiceWatch.h"

namespace glimmet {

DnsServiceWatch::DnsServiceWatch(DnsServiceRefPtr ref, QObject* parent) : QObject(parent), m_ref(std::move(ref)) {
    const int fd = DNSServiceRefSockFD(m_ref.get());
    if (fd < 0) {
        // Queued because nobody can be connected to broken() while the constructor runs;
        // watchService() connects just after it.
        QMetaObject::invokeMethod(
            this, [this] { emit broken(kDNSServiceErr_BadState); }, Qt::QueuedConnection);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &DnsServiceWatch::process);
}

DnsServiceWatch::~DnsServiceWatch() {
    // The notifier watches the ref's descriptor, so it goes first.
    m_notifier.reset();
    m_ref.reset();
}

void DnsServiceWatch::process() {
    const DNSServiceErrorType error = DNSServiceProcessResult(m_ref.get());
    if (error != kDNSServiceErr_NoError) {
        // A dead daemon connection stays readable; stop watching so the loop does not spin.
        m_notifier->setEnabled(false);
        emit broken(error);
    }
}

void quietDnsServiceCompat() {
    // The static initialiser runs once per process, and a value already set in the environment is
    // kept.
    static const bool quiet = [] {
        if (!qEnvironmentVariableIsSet("AVAHI_COMPAT_NOWARN")) qputenv("AVAHI_COMPAT_NOWARN", "1");
        return true;
    }();
    Q_UNUSED(quiet);
}

const char* dnsServiceErrorName(DNSServiceErrorType error) {
    switch (error) {
        case kDNSServiceErr_NoError: return "no error";
        case kDNSServiceErr_Unknown: return "unknown (is avahi-daemon running?)";
        case kDNSServiceErr_NoMemory: return "no memory";
        case kDNSServiceErr_BadParam: return "bad parameter";
        case kDNSServiceErr_BadState: return "bad state";
        case kDNSServiceErr_Unsupported: return "unsupported";
        case kDNSServiceErr_NameConflict: return "name conflict";
        case kDNSServiceErr_Invalid: return "invalid";
        case kDNSServiceErr_Refused: return "refused";
        default: return "other error";
    }
}

std::unique_ptr<DnsServiceWatch> watchService(DNSServiceErrorType error, DNSServiceRef raw, QObject* context,
                                              std::function<void(int)> onFailure) {
    // The queued call belongs to context, so it is dropped if context is destroyed first.
    const auto post = [context, onFailure = std::move(onFailure)](int failure) {
        QMetaObject::invokeMethod(
            context, [onFailure, failure] { onFailure(failure); }, Qt::QueuedConnection);
    };
    if (error != kDNSServiceErr_NoError) {
        // No watch will own this ref, so it is released here.
        if (raw) DNSServiceRefDeallocate(raw);
        post(error);
        return nullptr;
    }
    auto watch = std::make_unique<DnsServiceWatch>(DnsServiceRefPtr(raw));
    QObject::connect(watch.get(), &DnsServiceWatch::broken, context, post);
    return watch;
}

}  // namespace glimmet
