/*
 * Adapts a Receiver to the WirelessLink interface. Commands and getters pass straight to the owned
 * receiver; in the other direction its change signals merge into stateChanged and its callbacks
 * call those set on the link. Phases and the start time are translated on the way. The constructor
 * installs the callbacks and the destructor replaces them before the receiver goes.
 */
#include "studio/ReceiverLink.h"

#include "devices/preview/LivePreview.h"
#include "devices/wireless/Receiver.h"
#include "studio/StillImageCache.h"

#include <ctime>

namespace glimmet {

namespace {

// CLOCK_BOOTTIME keeps counting while the system is suspended. 12 s and 500000000 ns give 12.5.
double continuousSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

ReceiverLink::ReceiverLink(std::unique_ptr<Receiver> receiver, QObject* parent)
    : WirelessLink(parent), m_receiver(std::move(receiver)) {
    Receiver* r = m_receiver.get();
    // The list deduces one type for its entries, so a signal with other parameters would need a
    // connect of its own.
    for (auto signal : {&Receiver::phaseChanged, &Receiver::messageChanged, &Receiver::invitationChanged,
                        &Receiver::recordingChanged, &Receiver::startedAtChanged, &Receiver::captureFlagsChanged,
                        &Receiver::knownChanged, &Receiver::byteCountChanged, &Receiver::saveIssueChanged})
        connect(r, signal, this, &WirelessLink::stateChanged);
    // The controller installs its reactions on this seam; hand them through at call time.
    r->onCapture = [this](const QString& file, const QImage& picture) {
        // The receiver decoded the screenshot already: the editor opens it without decoding the file again.
        if (!picture.isNull()) {
            // Widened before multiplying: 50000 × 50000 pixels would overflow an int.
            const qint64 pixels = qint64(picture.width()) * picture.height();
            StillImageCache::shared().insert(file, picture, StillImageCache::costOf(pixels));
        }
        // Called after the insert, so the picture is already cached when the controller reacts to
        // the file.
        onCapture(file);
    };
    r->onChange = [this] { onChange(); };
    r->onPairingRequest = [this](bool show) { onPairingRequest(show); };
}

// m_receiver is destroyed only after this body, and its callbacks capture this link. With the
// empty ones in place, a callback made during its teardown no longer reaches the controller. They
// are real functions, not null ones, so the receiver can still call them.
ReceiverLink::~ReceiverLink() {
    m_receiver->onCapture = [](const QString&, const QImage&) {};
    m_receiver->onChange = [] {};
    m_receiver->onPairingRequest = [](bool) {};
}

// A phase added to Receiver needs a case here, or it reads as idle.
WirelessPhase ReceiverLink::phase() const {
    switch (m_receiver->phase()) {
        case Receiver::Phase::idle: return WirelessPhase::idle;
        case Receiver::Phase::listening: return WirelessPhase::listening;
        case Receiver::Phase::connected: return WirelessPhase::connected;
        case Receiver::Phase::ready: return WirelessPhase::ready;
        case Receiver::Phase::starting: return WirelessPhase::starting;
        case Receiver::Phase::recording: return WirelessPhase::recording;
        case Receiver::Phase::receiving: return WirelessPhase::receiving;
    }
    return WirelessPhase::idle;
}

QString ReceiverLink::message() const { return m_receiver->message(); }
std::optional<Invitation> ReceiverLink::invitation() const { return m_receiver->invitation(); }
qint64 ReceiverLink::byteCount() const { return m_receiver->byteCount(); }
bool ReceiverLink::known() const { return m_receiver->known(); }
void ReceiverLink::setKnown(bool known) { m_receiver->setKnown(known); }
std::optional<QString> ReceiverLink::saveIssue() const { return m_receiver->saveIssue(); }
void ReceiverLink::setSaveIssue(const std::optional<QString>& issue) { m_receiver->setSaveIssue(issue); }
std::optional<QString> ReceiverLink::recording() const { return m_receiver->recording(); }

// The receiver stamps on the steady clock; the controller counts on the continuous one.
std::optional<double> ReceiverLink::startedAt() const {
    const auto start = m_receiver->startedAt();
    if (!start) return std::nullopt;
    // The two clocks need not share an origin, so only the elapsed span carries over. A recording
    // begun 5 s ago, with the continuous clock at 1000, gives 995. It is worked out anew on each
    // call, so results can differ by tiny fractions.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - *start).count();
    return continuousSeconds() - elapsed;
}

QString ReceiverLink::folder() const { return m_receiver->capturesFolder(); }

void ReceiverLink::useStore(const QString& folder, std::shared_ptr<ActiveWriters> writers) {
    m_receiver->setCapturesFolder(folder);
    m_receiver->setWriters(std::move(writers));
}
void ReceiverLink::screenshot() { m_receiver->screenshot(); }
void ReceiverLink::record() { m_receiver->record(); }
void ReceiverLink::listen() { m_receiver->listen(); }
void ReceiverLink::end() { m_receiver->end(); }
void ReceiverLink::showQR() { m_receiver->showQR(); }
void ReceiverLink::requestPreviewNow() { m_receiver->requestPreviewNow(); }
void ReceiverLink::forgetRemembered(std::function<void(Keychain::Status)> done) {
    m_receiver->forgetRemembered(std::move(done));
}
// Taken from a reference, so the pointer is never null.
LivePreview* ReceiverLink::preview() { return &m_receiver->preview(); }
bool ReceiverLink::previewVisible() const { return m_receiver->preview().visible(); }
void ReceiverLink::setPreviewVisible(bool visible) { m_receiver->preview().setVisible(visible); }
PreviewLoop* ReceiverLink::runPreview(QObject* parent) { return m_receiver->runPreview(parent); }

}  // namespace glimmet
