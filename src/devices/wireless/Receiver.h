#pragma once

#include "devices/session/Invitation.h"
#include "devices/session/Message.h"
#include "devices/session/Pairing.h"
#include "platform/Keychain.h"
#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace glimmet {

class BonjourBrowser;
class BonjourListener;
class HandshakeRace;
class LivePreview;
class MovieSink;
class PreviewLoop;
class SessionConnection;
class SessionLink;

// The Mac side of the wireless session with the companion app: advertises itself through Bonjour,
// pairs through a fresh QR invitation or the pairing remembered in the keychain, holds at most one
// session link, keeps the session phase and a status line, and takes screenshots and recordings into
// the Captures folder. Main thread only.
class Receiver : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, listening, connected, ready, starting, recording, receiving };
    Q_ENUM(Phase)

private:
    Q_PROPERTY(glimmet::Receiver::Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(std::optional<glimmet::Invitation> invitation READ invitation NOTIFY invitationChanged)
    Q_PROPERTY(bool known READ known WRITE setKnown NOTIFY knownChanged)
    Q_PROPERTY(qint64 byteCount READ byteCount NOTIFY byteCountChanged)
    Q_PROPERTY(std::optional<QString> recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(std::optional<QString> saveIssue READ saveIssue WRITE setSaveIssue NOTIFY saveIssueChanged)
    Q_PROPERTY(bool capturingScreenshot READ capturingScreenshot NOTIFY captureFlagsChanged)
    Q_PROPERTY(bool finishingClip READ finishingClip NOTIFY captureFlagsChanged)

public:
    using Instant = std::chrono::steady_clock::time_point;

    static inline const QString kServiceType = QStringLiteral("_glimmet._tcp");
    static inline const QString kRequestPrefix = QStringLiteral("ShowQR-");
    static constexpr std::chrono::milliseconds kPreviewInterval{250};
    // Failed handshakes on one invitation before it is replaced by a new one.
    static constexpr int kInvitationTries = 3;
    // From then on each failure closes the invitation listener to new peers for twice as long as the
    // last, from the first pause up to the longest.
    static constexpr std::chrono::seconds kFirstInvitationPause{1};
    static constexpr std::chrono::seconds kLongestInvitationPause{64};

    // The keychain keeps the remembered pairing; without one no pairing is remembered.
    explicit Receiver(std::shared_ptr<Keychain> keychain, QObject* parent = nullptr);
    ~Receiver() override;

    // The Captures folder: the store's root.
    static QString folder();
    // The text form of a phase: its case name.
    static QString phaseName(Phase phase);

    LivePreview& preview() { return *m_preview; }
    Phase phase() const { return m_phase; }
    const QString& message() const { return m_message; }
    const std::optional<Invitation>& invitation() const { return m_invitation; }
    bool known() const { return m_known; }
    void setKnown(bool known);
    qint64 byteCount() const { return m_byteCount; }
    const std::optional<QString>& recording() const { return m_recording; }
    const std::optional<Instant>& startedAt() const { return m_startedAt; }
    const std::optional<QString>& saveIssue() const { return m_saveIssue; }
    void setSaveIssue(const std::optional<QString>& issue);
    bool capturingScreenshot() const { return m_phase == Phase::receiving && !m_recording; }
    bool finishingClip() const { return m_phase == Phase::receiving && m_recording.has_value(); }

    // Installed once by the owner. onCapture gets the path of a complete capture in the Captures folder,
    // and for a screenshot the picture decoded while it was saved (premultiplied 32-bit; null when the
    // companion's PNG was kept as it came, and for movies).
    std::function<void(const QString& path, const QImage& picture)> onCapture = [](const QString&, const QImage&) {};
    std::function<void()> onChange = [] {};
    std::function<void(bool requested)> onPairingRequest = [](bool) {};

    // Names that are still being written are held here, so the store's sweep leaves them alone.
    void setWriters(std::shared_ptr<ActiveWriters> writers) { m_writers = std::move(writers); }
    // Where captures go; the Captures folder unless set.
    void setCapturesFolder(const QString& path) { m_capturesFolder = path; }
    const QString& capturesFolder() const { return m_capturesFolder; }
    // Where the listeners accept connections; any address unless set.
    void setListenAddress(const QHostAddress& address) { m_listenAddress = address; }
    // The clock the invitation's pauses are measured on; tests replace it.
    void setClock(std::function<Instant()> clock) { m_clock = std::move(clock); }
    // How long a peer has to finish its handshake before it is dropped, for listeners offered from now
    // on; the session's own deadline unless set. Tests set one no wait of theirs reaches.
    void setHandshakeTimeout(std::chrono::milliseconds timeout) { m_handshakeTimeout = timeout; }

    void listen();
    void showQR();
    void end();
    void screenshot();
    void record();
    void requestPreviewNow();
    // Deletes the remembered pairing on a pool thread (the keychain blocks) and hands the keychain's
    // answer to `done` on the main thread, unless the receiver is gone by then. Without a keychain
    // nothing is remembered: itemNotFound.
    void forgetRemembered(std::function<void(Keychain::Status)> done);
    // Keeps the live picture fed every 0.25 s while it is visible and a link exists. The loop ends by
    // itself when either stops; deleting it (or cancel()) ends it too.
    PreviewLoop* runPreview(QObject* parent = nullptr);

    static QString textWelcome();    // "Take screenshots and record your screen over Wi-Fi."
    static QString textChecking();   // "Checking for a saved iPhone…"
    static QString textReconnect();  // "Open Glimmet on your iPhone to reconnect.\nOr scan this code to pair again."
    static QString textSameWifi();   // "Keep both devices on the same Wi-Fi network."
    static QString textListenerFailed();       // "Allow Local Network access and check Wi-Fi."
    static QString textApprove();              // "Approve screen sharing on your iPhone."
    static QString textReady();                // "Ready to capture"
    static QString textNoFrame();              // "No frame available. Try again."
    static QString textSavingScreenshot();     // "Saving screenshot…"
    static QString textStarting();             // "Starting recording…"
    static QString textNoFolder();             // "Couldn’t create the captures folder."
    static QString textRecording();            // "Recording iPhone screen…"
    static QString textFinishing();            // "Finishing recording…"
    static QString textSavingRecording();      // "Saving recording…"
    static QString textSessionEnded();         // "Session ended."
    static QString textPairingTemporary();     // "Pairing is temporary. This session still works."
    static QString reasonUnexpectedCapture();  // "Unexpected capture."
    static QString reasonUndecodable();        // "Couldn’t decode the screenshot."
    static QString reasonSaveFailed();         // "Couldn’t save the capture. " (followed by the error's text)

signals:
    void phaseChanged();
    void messageChanged();
    void invitationChanged();
    void knownChanged();
    void byteCountChanged();
    void recordingChanged();
    void startedAtChanged();
    void saveIssueChanged();
    void captureFlagsChanged();

private:
    struct Offered {
        QPointer<BonjourListener> listener;
        Pairing pairing;
        bool invitation = false;
        // Names the listener's handshakes in the race.
        int tag = 0;
    };
    // The active movie sink as the link's network thread sees it.
    struct SinkBox {
        std::mutex lock;
        std::shared_ptr<MovieSink> sink;
    };

    void lookupDone(const std::optional<Pairing>& pairing);
    Result<void> offer(const Pairing& pairing, bool invitation);
    void listenerConnection(BonjourListener* listener, SessionConnection connection);
    void listenerStateChanged(BonjourListener* listener);
    void accept(SessionLink* link, int tag);
    void handshakeFailed(int tag);
    void renewInvitation();
    bool invitationPaused() const;
    void linkReady(SessionLink* link, bool invitation);
    void linkClosed(const QString& reason);
    void watchForRequest(const QString& name);
    void stopListening();
    void receive(Message kind, const QByteArray& payload);
    void receiveImage(const QByteArray& payload);
    void receiveMovieEnd();
    void movieFinished(QPointer<SessionLink> link, std::uint64_t turn, const QString& destination,
                       const Result<qint64>& result);
    // The capture begun on that link at that turn of the phase is still the one being received.
    bool stillReceiving(const QPointer<SessionLink>& link, std::uint64_t turn) const;
    void dropMovie();
    void closeLink(const QString& reason);
    void dropLink();
    Result<void> prepareFolder();
    void setActiveSink(std::shared_ptr<MovieSink> sink);
    // One turn of the preview loop; false when the loop should end.
    bool previewStep();

    void setPhase(Phase phase);
    void setMessage(const QString& message);
    void setInvitation(const std::optional<Invitation>& invitation);
    void setRequested(bool requested);
    void setByteCount(qint64 count);
    void setRecording(const std::optional<QString>& recording);
    void setStartedAt(const std::optional<Instant>& startedAt);

    std::shared_ptr<Keychain> m_keychain;
    std::shared_ptr<ActiveWriters> m_writers;
    QString m_capturesFolder;
    QHostAddress m_listenAddress = QHostAddress::Any;
    std::optional<std::chrono::milliseconds> m_handshakeTimeout;

    LivePreview* m_preview;
    Phase m_phase = Phase::idle;
    // Counts every change of the phase, so a capture can tell that the phase it began in is over even
    // when the phase is the same again.
    std::uint64_t m_phaseTurns = 0;
    QString m_message;
    std::optional<Invitation> m_invitation;
    bool m_known = false;
    QPointer<BonjourBrowser> m_requestBrowser;
    bool m_requested = false;
    std::optional<std::uint64_t> m_lookup;
    std::uint64_t m_lookupCounter = 0;
    std::shared_ptr<MovieSink> m_movieSink;
    qint64 m_byteCount = 0;
    std::optional<QString> m_recording;
    std::optional<Instant> m_startedAt;
    std::optional<QString> m_saveIssue;
    QList<Offered> m_listeners;
    int m_lastTag = 0;
    HandshakeRace* m_race;
    int m_invitationFailures = 0;
    std::optional<Instant> m_invitationPausedUntil;
    std::function<Instant()> m_clock = &std::chrono::steady_clock::now;
    QPointer<SessionLink> m_link;
    const std::shared_ptr<SinkBox> m_sinkBox = std::make_shared<SinkBox>();
};

}  // namespace glimmet
