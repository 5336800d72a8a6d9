/*
 * Browses for one service type and mirrors the daemon's add and remove replies in a list. The list
 * changes inside the daemon's callback, while resultsChanged is posted to the event loop, so
 * results() can already be ahead of the last signal. Errors are posted too, and the generation
 * raised by cancel(), which start() also calls, discards posts from an earlier browse.
 */
#include "devices/wireless/BonjourBrowser.h"

#include "devices/wireless/DnsServiceWatch.h"
#include "platform/Logging.h"

namespace glimmet {

BonjourBrowser::BonjourBrowser(QObject* parent) : QObject(parent) {}

BonjourBrowser::~BonjourBrowser() = default;

void BonjourBrowser::start(const QString& type) {
    cancel();
    m_active = true;
    const std::uint64_t generation = m_generation;
    quietDnsServiceCompat();
    DNSServiceRef raw = nullptr;
    const QByteArray typeBytes = type.toUtf8();
    const DNSServiceErrorType error = DNSServiceBrowse(
        &raw, 0, kDNSServiceInterfaceIndexAny, typeBytes.constData(), nullptr,
        [](DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType error, const char* name,
           const char* replyType, const char* domain,
           void* context) { onReply(flags, interfaceIndex, error, name, replyType, domain, context); },
        this);
    m_watch = watchService(error, raw, this, [this, generation](int failure) {
        if (generation == m_generation) fail(failure);
    });
}

void BonjourBrowser::cancel() {
    ++m_generation;
    m_active = false;
    m_watch.reset();
    m_results.clear();
    // A stale post returns before it clears this flag, so it must be cleared here; otherwise the
    // next browse would never post a change. The list is emptied without a signal.
    m_changePosted = false;
}

void BonjourBrowser::onReply(unsigned flags, std::uint32_t interfaceIndex, int error, const char* name,
                             const char* type, const char* domain, void* context) {
    // Runs inside DNSServiceProcessResult: the list may change here, but handlers only run later.
    auto* self = static_cast<BonjourBrowser*>(context);
    if (error != kDNSServiceErr_NoError) {
        const std::uint64_t generation = self->m_generation;
        QMetaObject::invokeMethod(
            self,
            [self, generation, error] {
                if (generation == self->m_generation) self->fail(error);
            },
            Qt::QueuedConnection);
        return;
    }
    BonjourService service{QString::fromUtf8(name ? name : ""), QString::fromUtf8(type ? type : ""),
                           QString::fromUtf8(domain ? domain : ""), interfaceIndex};
    if (flags & kDNSServiceFlagsAdd) {
        // Equality includes the interface index, so a service seen on interfaces 2 and 3 has two
        // entries, and losing one interface leaves the other entry. A repeated add is ignored.
        if (!self->m_results.contains(service)) self->m_results.append(service);
    } else {
        self->m_results.removeOne(service);
    }
    // Three replies flagged more, more and last cause one signal, after the third. If another
    // batch ends before that signal runs, it shares it.
    if (!(flags & kDNSServiceFlagsMoreComing) && !self->m_changePosted) {
        self->m_changePosted = true;
        const std::uint64_t generation = self->m_generation;
        QMetaObject::invokeMethod(
            self,
            [self, generation] {
                if (generation != self->m_generation) return;
                // Cleared before emitting, so a reply that arrives while slots run posts a signal
                // of its own.
                self->m_changePosted = false;
                emit self->resultsChanged();
            },
            Qt::QueuedConnection);
    }
}

void BonjourBrowser::fail(int error) {
    // Lets one failure through per browse and none after cancel(). The signal comes last, so a
    // slot may start a new browse.
    if (!m_active) return;
    m_active = false;
    qCWarning(logWireless) << "Bonjour browse failed:" << dnsServiceErrorName(error) << error;
    m_watch.reset();
    emit failed(error);
}

}  // namespace glimmet
