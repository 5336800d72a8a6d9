/*
 * Runs this machine's side of a wireless session with the phone, from listening and pairing to
 * captures. Advertised listeners feed connections into a handshake race, and the winner becomes
 * m_link, whose messages drive receive(). Screenshots are written in the background, while movie
 * parts go from the network thread into the MovieSink shared through m_sinkBox. Results return to
 * the main thread, where m_link, m_phase and m_phaseTurns decide whether they are still wanted.
 * The setters at the end report a value only when it changes.
 */
#include "devices/wireless/Receiver.h"

#include "devices/preview/LivePreview.h"
#include "devices/session/HandshakeRace.h"
#include "devices/session/SessionConnection.h"
#include "devices/session/SessionLink.h"
#include "devices/wireless/BonjourBrowser.h"
#include "devices/wireless/BonjourListener.h"
#include "devices/wireless/ByteCountText.h"
#include "devices/wireless/InvitationHost.h"
#include "devices/wireless/MovieSink.h"
#include "devices/wireless/PreviewLoop.h"
#include "devices/wireless/ScreenshotFile.h"
#include "platform/AppPaths.h"
#include "platform/Background.h"
#include "platform/Folders.h"
#include "platform/Logging.h"
#include "platform/Uuid.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>

namespace glimmet {

namespace {

void removeQuietly(const QString& path) { QFile::remove(path); }

}  // namespace

Receiver::Receiver(std::shared_ptr<Keychain> keychain, QObject* parent)
    : QObject(parent),
      m_keychain(std::move(keychain)),
      m_capturesFolder(folder()),
      m_preview(new LivePreview(this)),
      m_message(textWelcome()),
      m_race(new HandshakeRace(HandshakeRace::kDefaultBound, this)) {
    // The race knows a connection only by its tag, which leads back to the matching entry in
    // m_listeners.
    m_race->setOnWon([this](SessionLink* link, int tag) { accept(link, tag); });
    m_race->setOnFailed([this](int tag) { handshakeFailed(tag); });
}

Receiver::~Receiver() {
    // Quietly: no owner callback runs from a receiver that is going away.
    {
        // The network thread reads the sink through this box, so it is emptied under the lock.
        std::lock_guard guard(m_sinkBox->lock);
        if (m_sinkBox->sink) m_sinkBox->sink->cancel();
        m_sinkBox->sink.reset();
    }
    // Deleted by hand rather than left to the QObject destructor, which would delete the children
    // only after the members their callbacks use are gone.
    delete m_link.data();
    delete m_race;
    for (const Offered& offered : m_listeners) delete offered.listener.data();
    delete m_requestBrowser.data();
}

QString Receiver::folder() {
    static const QString path = defaultCapturesFolder();
    return path;
}

QString Receiver::phaseName(Phase phase) {
    return QString::fromLatin1(QMetaEnum::fromType<Phase>().valueToKey(static_cast<int>(phase)));
}

QString Receiver::textWelcome() { return QStringLiteral("Take screenshots and record your screen over Wi-Fi."); }
QString Receiver::textChecking() { return QStringLiteral("Checking for a saved iPhone…"); }
QString Receiver::textReconnect() {
    return QStringLiteral("Open Glimmet on your iPhone to reconnect.\nOr scan this code to pair again.");
}
QString Receiver::textSameWifi() { return QStringLiteral("Keep both devices on the same Wi-Fi network."); }
QString Receiver::textListenerFailed() { return QStringLiteral("Allow Local Network access and check Wi-Fi."); }
QString Receiver::textApprove() { return QStringLiteral("Approve screen sharing on your iPhone."); }
QString Receiver::textReady() { return QStringLiteral("Ready to capture"); }
QString Receiver::textNoFrame() { return QStringLiteral("No frame available. Try again."); }
QString Receiver::textSavingScreenshot() { return QStringLiteral("Saving screenshot…"); }
QString Receiver::textStarting() { return QStringLiteral("Starting recording…"); }
QString Receiver::textNoFolder() { return QStringLiteral("Couldn’t create the captures folder."); }
QString Receiver::textRecording() { return QStringLiteral("Recording iPhone screen…"); }
QString Receiver::textFinishing() { return QStringLiteral("Finishing recording…"); }
QString Receiver::textSavingRecording() { return QStringLiteral("Saving recording…"); }
QString Receiver::textSessionEnded() { return QStringLiteral("Session ended."); }
QString Receiver::textPairingTemporary() { return QStringLiteral("Pairing is temporary. This session still works."); }
QString Receiver::reasonUnexpectedCapture() { return QStringLiteral("Unexpected capture."); }
QString Receiver::reasonUndecodable() { return QStringLiteral("Couldn’t decode the screenshot."); }
QString Receiver::reasonSaveFailed() { return QStringLiteral("Couldn’t save the capture. "); }

// Listening and pairing

void Receiver::listen() {
    if (m_phase != Phase::idle) return;
    setPhase(Phase::listening);
    setMessage(textChecking());
    m_invitationFailures = 0;
    m_invitationPausedUntil.reset();
    // Each look-up gets its own number. If look-up 1 is ended and listen() starts look-up 2, the
    // late result of 1 no longer matches m_lookup and is dropped; end() clears m_lookup for the
    // same purpose.
    const std::uint64_t lookup = ++m_lookupCounter;
    m_lookup = lookup;
    QPointer<Receiver> self(this);
    runInBackground(
        [keychain = m_keychain]() -> std::optional<Pairing> {
            if (!keychain) return std::nullopt;
            return Pairing::load(*keychain);
        },
        [self, lookup](std::optional<Pairing> pairing) {
            // A cancelled look-up drops what it found.
            if (!self || self->m_lookup != lookup) return;
            self->lookupDone(pairing);
        });
}

// A new invitation is offered even when a pairing is saved, so the phone can either reconnect or
// scan the code. Should either offer fail, both are withdrawn.
void Receiver::lookupDone(const std::optional<Pairing>& pairing) {
    m_lookup.reset();
    setKnown(pairing.has_value());
    setMessage(pairing ? textReconnect() : textSameWifi());
    Result<void> offered = offer(Pairing::create(true), true);
    if (offered && pairing) offered = offer(*pairing, false);
    if (!offered) {
        // end() sets its own closing text, so the failure message has to come after it.
        end();
        setMessage(offered.failure().message);
    }
}

// Opens one listener for one pairing and records it with a fresh tag. On failure nothing is
// recorded, and the caller decides whether to end the session.
Result<void> Receiver::offer(const Pairing& pairing, bool invitation) {
    SessionParameters parameters = SessionLink::parameters(pairing.code);
    parameters.enableKeepAlive(8, 3, 3);
    if (m_handshakeTimeout) parameters.handshakeTimeoutMs = int(m_handshakeTimeout->count());
    auto* listener = new BonjourListener(parameters, this);
    const Result<void> listening = listener->listen(m_listenAddress);
    if (!listening) {
        delete listener;
        return listening.failure();
    }
    // Recorded and connected before start(), because the callbacks look the listener up in
    // m_listeners and ignore one they can't find.
    m_listeners.append(Offered{listener, pairing, invitation, ++m_lastTag});
    listener->setOnConnection(
        [this, listener](SessionConnection connection) { listenerConnection(listener, std::move(connection)); });
    connect(listener, &BonjourListener::stateChanged, this, [this, listener] { listenerStateChanged(listener); });
    listener->start(pairing.name);
    return {};
}

void Receiver::listenerConnection(BonjourListener* listener, SessionConnection connection) {
    const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                 [listener](const Offered& offered) { return offered.listener == listener; });
    // A connection that is not taken here is closed when it goes out of scope.
    if (it == m_listeners.cend() || m_phase != Phase::listening || m_link) return;
    // Only the short-lived code is slowed down; a phone with the saved pairing can still connect
    // during the pause.
    if (it->invitation && invitationPaused()) return;
    m_race->enter(std::move(connection), it->tag);
}

void Receiver::listenerStateChanged(BonjourListener* listener) {
    const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                 [listener](const Offered& offered) { return offered.listener == listener; });
    if (it == m_listeners.cend()) return;
    switch (listener->state()) {
        // One failed listener ends the whole attempt, including the other listener.
        case BonjourListener::State::failed:
            end();
            setMessage(textListenerFailed());
            break;
        case BonjourListener::State::ready: {
            if (!it->invitation) break;
            const quint16 port = listener->port();
            if (port == 0) break;
            // Copied because setInvitation() emits a signal, and a slot that changes m_listeners
            // would invalidate the iterator.
            const Pairing pairing = it->pairing;
            setInvitation(Invitation{pairing, localInvitationHost(), port});
            watchForRequest(pairing.name);
            break;
        }
        default: break;
    }
}

// Watches for a service named kRequestPrefix plus the invitation's name and keeps the requested
// flag in step with whether it is present. A browser from an earlier invitation is replaced.
void Receiver::watchForRequest(const QString& name) {
    if (m_requestBrowser) {
        m_requestBrowser->cancel();
        m_requestBrowser->deleteLater();
    }
    auto* browser = new BonjourBrowser(this);
    m_requestBrowser = browser;
    const QString wanted = kRequestPrefix + name;
    connect(browser, &BonjourBrowser::resultsChanged, this, [this, browser, wanted] {
        // A replaced browser lives on until the event loop deletes it, so its late results are
        // ignored.
        if (m_requestBrowser != browser) return;
        const QList<BonjourService>& results = browser->results();
        setRequested(std::any_of(results.cbegin(), results.cend(),
                                 [&](const BonjourService& service) { return service.name == wanted; }));
    });
    browser->start(kServiceType);
}

void Receiver::stopListening() {
    if (m_requestBrowser) {
        m_requestBrowser->cancel();
        m_requestBrowser->deleteLater();
        m_requestBrowser = nullptr;
    }
    setRequested(false);
    setInvitation(std::nullopt);
    m_race->clear();
    // The list is emptied first, so a state report made while a listener is being cancelled finds
    // no entry and does nothing.
    const QList<Offered> listeners = std::exchange(m_listeners, {});
    for (const Offered& offered : listeners) {
        if (!offered.listener) continue;
        // Later: a listener's own report may be what brought us here.
        offered.listener->cancel();
        offered.listener->deleteLater();
    }
}

// Takes over the link that won the race, or disposes of it when its listener is gone, the phase
// has moved on or another link is in place.
void Receiver::accept(SessionLink* link, int tag) {
    const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                 [tag](const Offered& offered) { return offered.tag == tag; });
    if (it == m_listeners.cend() || m_phase != Phase::listening || m_link) {
        link->deleteLater();
        return;
    }
    // Read now, because linkReady() calls stopListening(), which empties m_listeners and leaves
    // the iterator dangling.
    const bool invitation = it->invitation;
    link->setParent(this);
    m_link = link;
    // Movie parts stream from the network thread straight to the sink's queue as they arrive; without a
    // sink they reach the main thread whole, and everything else goes there too.
    link->setPayloadRouter([box = std::weak_ptr<SinkBox>(m_sinkBox), sender = link->sender()](
                               Message kind, qint64) -> SessionLink::PayloadStream {
        if (kind != Message::moviePart) return {};
        const std::shared_ptr<SinkBox> shared = box.lock();
        // The receiver is gone, so the bytes are swallowed; an empty stream would send the part on
        // to the message handler.
        if (!shared) return [](const QByteArray&, bool) {};
        std::shared_ptr<MovieSink> sink;
        {
            // Held just long enough to copy the pointer. The copy keeps the sink alive for the
            // whole part, even if the main thread swaps the sink meanwhile.
            std::lock_guard guard(shared->lock);
            sink = shared->sink;
        }
        if (!sink) return {};
        return [sink, sender](const QByteArray& piece, bool last) { sink->write(piece, last, sender); };
    });
    link->setOnMessage([this](Message kind, const QByteArray& payload) { receive(kind, payload); });
    link->setOnClose([this](const QString& reason) { linkClosed(reason); });
    linkReady(link, invitation);
}

void Receiver::handshakeFailed(int tag) {
    const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                 [tag](const Offered& offered) { return offered.tag == tag; });
    const bool invitation = it != m_listeners.cend() && it->invitation;
    if (invitation) {
        // A short code can be guessed: a few tries per code, then a new code, and slower tries.
        ++m_invitationFailures;
        if (m_invitationFailures >= kInvitationTries) {
            // The failure that reaches kInvitationTries pauses for kFirstInvitationPause times 1,
            // the next for times 2, then 4, up to 64 after six doublings. The cap also keeps the
            // shift small, and kLongestInvitationPause limits the result.
            const int doublings = std::min(m_invitationFailures - kInvitationTries, 6);
            m_invitationPausedUntil =
                m_clock() +
                std::min<std::chrono::seconds>(kFirstInvitationPause * (1 << doublings), kLongestInvitationPause);
        }
        // The code changes after every kInvitationTries failures. The count itself carries over to
        // the new code, so the pauses keep growing until listen() resets it.
        if (m_invitationFailures % kInvitationTries == 0) renewInvitation();
    }
    if (m_phase != Phase::idle) onChange();
}

bool Receiver::invitationPaused() const { return m_invitationPausedUntil && m_clock() < *m_invitationPausedUntil; }

// Replaces only the invitation's listener, together with its entries in the race; the one for a
// saved pairing stays up. The invitation shown is cleared until the new listener is ready and has
// a port.
void Receiver::renewInvitation() {
    const auto it = std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                                 [](const Offered& offered) { return offered.invitation; });
    if (it != m_listeners.cend()) {
        m_race->clear(it->tag);
        if (it->listener) {
            it->listener->cancel();
            it->listener->deleteLater();
        }
        m_listeners.erase(it);
    }
    setInvitation(std::nullopt);
    const Result<void> offered = offer(Pairing::create(true), true);
    if (!offered) {
        end();
        setMessage(offered.failure().message);
    }
}

// Moves a fresh link to connected and stops listening. A link that came through an invitation also
// gets a new lasting pairing, which is sent to the phone and saved here; one from the saved
// pairing already has it.
void Receiver::linkReady(SessionLink* link, bool invitation) {
    if (!link || link != m_link) return;
    setPhase(Phase::connected);
    stopListening();
    setMessage(textApprove());
    if (!invitation) return;

    const Pairing remembered = Pairing::create(false);
    const QByteArray json = remembered.toJsonBytes();
    if (json.isEmpty()) {
        closeLink(textSessionEnded());
        return;
    }
    link->send(Message::remember, json);
    QPointer<Receiver> self(this);
    // Failing to save, which includes having no keychain, does not end the session; the owner is
    // told through the save issue.
    runInBackground([keychain = m_keychain, remembered] { return keychain && remembered.save(*keychain); },
                    [self](bool saved) {
                        if (!self) return;
                        self->setKnown(saved);
                        if (!saved) self->setSaveIssue(textPairingTemporary());
                    });
}

// Gives up a link that is connected but not yet ready and offers a new code. The phase is set back
// to listening at once, so linkClosed() for the old link, if it comes later, leaves the new phase
// and message alone.
void Receiver::showQR() {
    if (m_phase != Phase::connected) return;
    end();
    setPhase(Phase::listening);
    setMessage(textSameWifi());
    const Result<void> offered = offer(Pairing::create(true), true);
    if (!offered) {
        end();
        setMessage(offered.failure().message);
    }
}

// Returns to idle from any phase, and also serves as the clean-up step after a failed offer. The
// phase changes before the link is closed, so a linkClosed() that finds it idle does not call
// onChange().
void Receiver::end() {
    m_lookup.reset();
    m_preview->reset();
    stopListening();
    setPhase(Phase::idle);
    // A movie still coming in is given up: its queued parts must not leave a partial file behind.
    if (m_movieSink) m_movieSink->cancel();
    setActiveSink(nullptr);
    if (m_link && !m_link->closed()) m_link->close(textSessionEnded());
    setMessage(textSessionEnded());
}

void Receiver::closeLink(const QString& reason) {
    if (m_link && !m_link->closed()) m_link->close(reason);
}

void Receiver::dropLink() {
    // Never deleted here: this may run inside one of the link's own callbacks.
    if (m_link) m_link->deleteLater();
    m_link = nullptr;
}

// Clears all that belonged to the session, whichever side closed it. The earlier phase is kept
// because onChange() is due only if the session had not already been ended here.
void Receiver::linkClosed(const QString& reason) {
    const Phase before = m_phase;
    setStartedAt(std::nullopt);
    dropMovie();
    m_preview->reset();
    dropLink();
    if (m_phase == Phase::idle) {
        setMessage(reason);
    } else if (m_phase != Phase::listening) {
        setPhase(Phase::idle);
        setMessage(reason);
    }
    if (before != Phase::idle) onChange();
}

// Gives up the current movie. Clearing m_recording matters as much as cancelling the sink, since
// screenshot() and record() refuse to start while it is set.
void Receiver::dropMovie() {
    if (m_movieSink) m_movieSink->cancel();
    setActiveSink(nullptr);
    if (m_recording) {
        removeQuietly(*m_recording + QStringLiteral(".partial"));
        setRecording(std::nullopt);
    }
}

// Messages

void Receiver::receive(Message kind, const QByteArray& payload) {
    switch (kind) {
        case Message::ready:
            qCInfo(logWireless, "Received ready from companion (visible=%d)", m_preview->visible() ? 1 : 0);
            setPhase(Phase::ready);
            setMessage(textReady());
            onChange();
            if (m_preview->visible() && m_link) m_preview->replenish(m_link);
            break;
        case Message::recording:
            // Counts only as the answer to record(); in other phases it would start the clock
            // without a take.
            if (m_phase != Phase::starting) break;
            setStartedAt(std::chrono::steady_clock::now());
            setPhase(Phase::recording);
            // Before the owner hears of it: it may stop the recording at once, and its text must stand.
            setMessage(textRecording());
            onChange();
            if (m_preview->visible() && m_link) m_preview->replenish(m_link);
            break;
        // May also come without a stop from this side. After record() has asked for the stop the
        // phase is already receiving, so setPhase() does nothing and m_phaseTurns stays the same.
        case Message::finishing:
            setStartedAt(std::nullopt);
            setPhase(Phase::receiving);
            setMessage(textSavingRecording());
            onChange();
            break;
        case Message::failed:
            // A recording that never got going leaves nothing to wait for; dropping it keeps the next
            // screenshot from being refused as unexpected.
            if (m_recording) {
                dropMovie();
                setStartedAt(std::nullopt);
            }
            setPhase(Phase::ready);
            setMessage(textNoFrame());
            onChange();
            break;
        case Message::image: receiveImage(payload); break;
        case Message::movieEnd: receiveMovieEnd(); break;
        // Only reaches the main thread when no sink took it.
        case Message::moviePart: closeLink(MovieSink::reasonTooLarge()); break;
        case Message::previewFrame:
        case Message::previewUnavailable: {
            // Frames are passed on in other phases too, with a flag saying that the session is not
            // in a state to show them.
            const bool active = m_phase == Phase::ready || m_phase == Phase::recording;
            if (kind == Message::previewUnavailable) {
                qCInfo(logWireless, "Received previewUnavailable (phase=%s)", qPrintable(phaseName(m_phase)));
            }
            m_preview->receive(payload, m_link, active);
            break;
        }
        // These kinds call for no action on this side and are ignored without closing the link.
        case Message::record:
        case Message::stop:
        case Message::screenshot:
        case Message::end:
        case Message::received:
        case Message::requestPreview:
        case Message::nextPart:
        case Message::remember: break;
    }
}

// Captures

Result<void> Receiver::prepareFolder() { return makeFolderPath(m_capturesFolder, 0700); }

void Receiver::screenshot() {
    // While a movie is still arriving, its destination is set and a screenshot would be refused.
    if (m_phase != Phase::ready || m_recording) return;
    setPhase(Phase::receiving);
    setMessage(textSavingScreenshot());
    if (m_link) m_link->send(Message::screenshot);
}

// In the receiving phase m_recording tells the two captures apart: unset means a screenshot is
// due, set means a movie. An image at another time closes the link.
void Receiver::receiveImage(const QByteArray& payload) {
    if (m_phase != Phase::receiving || m_recording) {
        closeLink(reasonUnexpectedCapture());
        return;
    }
    const Result<void> prepared = prepareFolder();
    if (!prepared) {
        closeLink(reasonSaveFailed() + prepared.failure().message);
        return;
    }
    const QString name = uuidText(QUuid::createUuid()) + QStringLiteral(".png");
    const QString destination = m_capturesFolder + u'/' + name;
    // The completion callback holds the lease too, so the file name stays reserved until the
    // result has been handled on the main thread.
    auto lease = std::make_shared<ActiveWriters::Lease>(m_writers ? m_writers->hold(name) : ActiveWriters::Lease());
    QPointer<Receiver> self(this);
    QPointer<SessionLink> link(m_link);
    const std::uint64_t turn = m_phaseTurns;
    runInBackground([payload, destination] { return writeScreenshot(payload, destination); },
                    [self, link, destination, lease, turn](Result<QImage> written) {
                        // Asked for by a session or a phase that is over: the picture is no longer wanted.
                        if (!self || !self->stillReceiving(link, turn)) {
                            // The file was written under a fresh name and nobody has been told of
                            // it, so it is removed here.
                            if (written) removeQuietly(destination);
                            return;
                        }
                        if (written) {
                            self->onCapture(destination, written.value());
                            // onCapture() runs the owner's code, which may delete the receiver or
                            // end the session, so everything is checked again before the reply.
                            if (self && link && link == self->m_link && !link->closed()) link->send(Message::received);
                            return;
                        }
                        if (written.failure().domain == kScreenshotErrorDomain &&
                            written.failure().code == kScreenshotUndecodable) {
                            self->closeLink(reasonUndecodable());
                        } else {
                            self->closeLink(reasonSaveFailed() + written.failure().message);
                        }
                    });
}

// Works as a toggle: it stops a running recording, and from ready it starts one. In other phases,
// and while a movie is still arriving, it does nothing.
void Receiver::record() {
    if (m_phase == Phase::recording) {
        setStartedAt(std::nullopt);
        setPhase(Phase::receiving);
        setMessage(textFinishing());
        if (m_link) m_link->send(Message::stop);
        return;
    }
    // A movie still arriving keeps its sink; a second one would take its parts.
    if (m_phase != Phase::ready || m_recording) return;
    if (!prepareFolder()) {
        setMessage(textNoFolder());
        return;
    }
    setSaveIssue(std::nullopt);
    const QString destination = m_capturesFolder + u'/' + uuidText(QUuid::createUuid()) + QStringLiteral(".mp4");
    // Set before the phase changes, so the take already counts as a recording when phaseChanged()
    // is emitted.
    setRecording(destination);
    setByteCount(0);

    QPointer<Receiver> self(this);
    MovieSink::Options options;
    options.destination = destination;
    options.writers = m_writers;
    // Called on the network thread, so it only posts to the main thread. The application object is
    // the target because the receiver may be gone by then; self is tested once the call runs.
    options.onProgress = [self](qint64 total) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, total] {
                // Parts that arrive while the recording still runs report nothing, so the
                // recording text stays.
                if (!self || self->m_phase != Phase::receiving) return;
                self->setByteCount(total);
                self->setMessage(QStringLiteral("Saving recording · ") + fileByteCountText(total));
            },
            Qt::QueuedConnection);
    };
    options.onError = [self](const QString& reason) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, reason] {
                if (self) self->closeLink(reason);
            },
            Qt::QueuedConnection);
    };
    // In place before the record message goes out, so the first movie part finds a sink.
    setActiveSink(MovieSink::create(std::move(options)));
    setPhase(Phase::starting);
    setMessage(textStarting());
    if (m_link) m_link->send(Message::record);
}

// Hands the movie to the sink's finish() and returns; movieFinished() takes over later on the main
// thread. A movie end without a recording under way closes the link.
void Receiver::receiveMovieEnd() {
    if (m_phase != Phase::receiving || !m_recording || !m_movieSink) {
        closeLink(reasonUnexpectedCapture());
        return;
    }
    const QPointer<SessionLink> link(m_link);
    const QString destination = *m_recording;
    const std::shared_ptr<MovieSink> sink = m_movieSink;
    const std::uint64_t turn = m_phaseTurns;
    // Detached first, so a session that ends while the file is being moved no longer cancels this
    // sink. The callback keeps its own reference, which also keeps the file names reserved.
    setActiveSink(nullptr);
    setRecording(std::nullopt);
    QPointer<Receiver> self(this);
    sink->finish([self, link, destination, sink, turn](Result<qint64> result) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, link, destination, sink, turn, result] {
                if (self) {
                    self->movieFinished(link, turn, destination, result);
                } else if (result && result.value() > 0) {
                    // With the receiver gone nobody wants the movie. A size above 0 means it was
                    // moved to its destination; otherwise only the partial file can be left.
                    removeQuietly(destination);
                } else {
                    removeQuietly(sink->partialPath());
                }
            },
            Qt::QueuedConnection);
    });
}

void Receiver::movieFinished(QPointer<SessionLink> link, std::uint64_t turn, const QString& destination,
                             const Result<qint64>& result) {
    if (!result) {
        removeQuietly(destination + QStringLiteral(".partial"));
        // A failure from an earlier link must not close the current one.
        if (link && link == m_link && !link->closed()) closeLink(reasonSaveFailed() + result.failure().message);
        return;
    }
    // Finished for a session or a phase that is over (a companion that said ready first, a cancelled
    // take): the movie is no longer wanted.
    if (!stillReceiving(link, turn)) {
        if (result.value() > 0) removeQuietly(destination);
        return;
    }
    // The companion announced the end of a movie without sending any of it.
    if (result.value() == 0) {
        closeLink(reasonUnexpectedCapture());
        return;
    }
    setByteCount(result.value());
    // The empty picture goes with a movie, where a screenshot passes the decoded image.
    onCapture(destination, QImage());
    if (link && link == m_link && !link->closed()) link->send(Message::received);
}

// The turn number catches a phase that was left and entered again. If a screenshot starts
// receiving at turn 7, ready makes it 8 and the next screenshot 9: the phase matches again, but a
// result carrying 7 is refused.
bool Receiver::stillReceiving(const QPointer<SessionLink>& link, std::uint64_t turn) const {
    return link && link == m_link && !link->closed() && m_phase == Phase::receiving && m_phaseTurns == turn;
}

// The sink is kept twice: m_movieSink is for the main thread and needs no lock, the box is for the
// network thread. Both must change together, so set them only here.
void Receiver::setActiveSink(std::shared_ptr<MovieSink> sink) {
    m_movieSink = sink;
    std::lock_guard guard(m_sinkBox->lock);
    m_sinkBox->sink = std::move(sink);
}

// Preview

void Receiver::requestPreviewNow() {
    if (m_preview->visible() && m_link && (m_phase == Phase::ready || m_phase == Phase::recording)) {
        m_preview->replenish(m_link);
    }
}

// Without a keychain the answer is itemNotFound. If the receiver is deleted first, done is not
// called.
void Receiver::forgetRemembered(std::function<void(Keychain::Status)> done) {
    QPointer<Receiver> self(this);
    runInBackground(
        [keychain = m_keychain] { return keychain ? Pairing::forget(*keychain) : Keychain::Status::itemNotFound; },
        [self, done = std::move(done)](Keychain::Status status) {
            if (self && done) done(status);
        });
}

// begin() runs the first step before this returns, so the loop may already be over and finished()
// already emitted; a caller can ask running().
PreviewLoop* Receiver::runPreview(QObject* parent) {
    QPointer<Receiver> self(this);
    auto* loop = new PreviewLoop([self] { return self && self->previewStep(); }, kPreviewInterval, parent);
    loop->begin();
    return loop;
}

// A hidden preview or a lost link ends the loop. In other phases it keeps ticking without asking
// for frames, so the preview resumes by itself when the phone is ready.
bool Receiver::previewStep() {
    if (!m_preview->visible() || !m_link) return false;
    if (m_phase == Phase::ready || m_phase == Phase::recording) m_preview->replenish(m_link);
    return true;
}

// Observable state

void Receiver::setPhase(Phase phase) {
    // Setting the same phase again does not count as a turn, so pending results stay valid.
    if (m_phase == phase) return;
    // Both flags are compared before and after the change, so captureFlagsChanged() is emitted
    // only when one of them really flips.
    const bool capturing = capturingScreenshot(), finishing = finishingClip();
    m_phase = phase;
    ++m_phaseTurns;
    emit phaseChanged();
    if (capturing != capturingScreenshot() || finishing != finishingClip()) emit captureFlagsChanged();
}

void Receiver::setMessage(const QString& message) {
    if (m_message == message) return;
    m_message = message;
    emit messageChanged();
}

void Receiver::setInvitation(const std::optional<Invitation>& invitation) {
    if (m_invitation == invitation) return;
    m_invitation = invitation;
    emit invitationChanged();
}

void Receiver::setKnown(bool known) {
    if (m_known == known) return;
    m_known = known;
    emit knownChanged();
}

// Reported through the owner's callback rather than a signal, and only when a request appears or
// goes away.
void Receiver::setRequested(bool requested) {
    if (m_requested == requested) return;
    m_requested = requested;
    onPairingRequest(requested);
}

void Receiver::setByteCount(qint64 count) {
    if (m_byteCount == count) return;
    m_byteCount = count;
    emit byteCountChanged();
}

void Receiver::setRecording(const std::optional<QString>& recording) {
    if (m_recording == recording) return;
    // The capture flags can flip here as well as in setPhase(), so the same comparison is made.
    const bool capturing = capturingScreenshot(), finishing = finishingClip();
    m_recording = recording;
    emit recordingChanged();
    if (capturing != capturingScreenshot() || finishing != finishingClip()) emit captureFlagsChanged();
}

void Receiver::setStartedAt(const std::optional<Instant>& startedAt) {
    if (m_startedAt == startedAt) return;
    m_startedAt = startedAt;
    emit startedAtChanged();
}

void Receiver::setSaveIssue(const std::optional<QString>& issue) {
    if (m_saveIssue == issue) return;
    m_saveIssue = issue;
    emit saveIssueChanged();
}

}  // namespace glimmet
