/*
 * Registers one service name with the mDNS daemon and turns the daemon's replies into state
 * changes and signals. start() moves to registering; the daemon's reply is posted to the event
 * loop, where it leads to registered or, through fail(), to failed. Each posted report carries the
 * generation it belongs to, and a start() or stop() in between makes it stale.
 */
#include "devices/wireless/BonjourAdvertiser.h"

#include "devices/wireless/DnsServiceWatch.h"
#include "platform/Logging.h"

#include <QtEndian>

namespace glimmet {

BonjourAdvertiser::BonjourAdvertiser(QObject* parent) : QObject(parent) {}

BonjourAdvertiser::~BonjourAdvertiser() = default;

void BonjourAdvertiser::start(const QString& name, const QString& type, std::uint16_t port) {
    // Must come before the generation is read below, because stop() raises it; a value taken
    // earlier would make this advertisement's own failures look stale.
    stop();
    m_name = name;
    m_state = State::registering;
    const std::uint64_t generation = m_generation;

    quietDnsServiceCompat();
    DNSServiceRef raw = nullptr;
    const QByteArray nameBytes = name.toUtf8();
    const QByteArray typeBytes = type.toUtf8();
    // The port goes in network byte order: 7000 is 0x1B58 and must lie in memory as 1B 58,
    // whatever the machine's own order.
    const DNSServiceErrorType error = DNSServiceRegister(
        &raw, 0, kDNSServiceInterfaceIndexAny, nameBytes.constData(), typeBytes.constData(), nullptr, nullptr,
        qToBigEndian(port), 0, nullptr,
        [](DNSServiceRef, DNSServiceFlags, DNSServiceErrorType error, const char* registeredName, const char*,
           const char*, void* context) { onReply(error, registeredName, context); },
        this);
    m_watch = watchService(error, raw, this, [this, generation](int failure) {
        if (generation == m_generation) fail(failure);
    });
}

void BonjourAdvertiser::stop() {
    ++m_generation;
    m_watch.reset();
    m_state = State::idle;
    m_error = 0;
}

void BonjourAdvertiser::onReply(int error, const char* registeredName, void* context) {
    // Runs inside DNSServiceProcessResult: only post, so no handler can drop the ref under the daemon library.
    auto* self = static_cast<BonjourAdvertiser*>(context);
    const std::uint64_t generation = self->m_generation;
    // Copied now because the posted lambda runs after the daemon's callback has returned and its
    // string may be gone.
    const QString name = registeredName ? QString::fromUtf8(registeredName) : QString();
    QMetaObject::invokeMethod(
        self,
        [self, generation, error, name] {
            // Only the first report of an advertisement decides; once the state has left
            // registering, later ones are ignored.
            if (generation != self->m_generation || self->m_state != State::registering) return;
            if (error != kDNSServiceErr_NoError) {
                self->fail(error);
            } else if (name != self->m_name) {
                // The daemon renamed us after a collision.
                self->fail(kDNSServiceErr_NameConflict);
            } else {
                self->m_state = State::registered;
                emit self->registered();
            }
        },
        Qt::QueuedConnection);
}

void BonjourAdvertiser::fail(int error) {
    if (m_state == State::failed || m_state == State::idle) return;
    qCWarning(logWireless) << "Bonjour advertisement failed:" << dnsServiceErrorName(error) << error;
    // The watch, state and error are settled before the signal, so a slot may read error() or call
    // start() again without its new state being overwritten here.
    m_watch.reset();
    m_state = State::failed;
    m_error = error;
    emit failed(error);
}

}  // namespace glimmet
