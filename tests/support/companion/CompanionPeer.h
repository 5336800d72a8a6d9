#pragma once

#include "devices/session/Message.h"

#include <QByteArray>
#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QSslPreSharedKeyAuthenticator;
class QSslSocket;

namespace glimmet::testing {

// Plays the phone app's side of a session over a real TLS connection: connects with a pairing code,
// says ready, answers screenshot, requestPreview, record and stop as the companion does, and keeps
// everything it received. Lives on the thread that makes it; drive it with that thread's event loop.
class CompanionPeer : public QObject {
    Q_OBJECT
public:
    struct Received {
        Message kind;
        QByteArray payload;
    };

    explicit CompanionPeer(QObject* parent = nullptr);
    ~CompanionPeer() override;

    // What the peer answers with; change before or during a session.
    bool sendReadyOnConnect = true;
    QByteArray screenshotData;  // empty: answer screenshot with failed
    QByteArray previewJpeg;     // empty: answer requestPreview with previewUnavailable
    double previewTime = 0;     // time of the next preview frame; grows by previewStep
    double previewStep = 1.0 / 30;
    bool answerPreviews = true;  // false: leave requestPreview unanswered
    QByteArray movie;            // sent in parts after stop
    int moviePartSize = 1024 * 1024;
    bool waitForNextPart = true;  // false: send every part at once

    void connectTo(const QHostAddress& host, quint16 port, const QString& code,
                   const QByteArray& identity = QByteArrayLiteral("Glimmet-1"));
    void connectWithKey(const QHostAddress& host, quint16 port, const QByteArray& key, const QByteArray& identity);

    void send(Message kind, const QByteArray& payload = {});
    // Bytes exactly as given, for frames no real companion would send.
    void sendRaw(const QByteArray& bytes);
    // Ends the TLS stream after what was written; the Mac sees the connection end.
    void finish();
    void abort();

    bool encrypted() const;
    bool disconnected() const { return m_disconnected; }
    QString failure() const { return m_failure; }
    const QList<Received>& received() const { return m_received; }
    QList<Message> receivedKinds() const;
    int count(Message kind) const;
    // The last `remember` payload, i.e. the JSON of the pairing the Mac asked us to keep.
    QByteArray remembered() const { return m_remembered; }
    qint64 movieBytesSent() const { return m_movieOffset; }
    bool movieComplete() const { return m_movieDone; }
    qint64 bytesToWrite() const;

    // Builds a previewFrame payload: big-endian double time, then the picture.
    static QByteArray previewPayload(double time, const QByteArray& jpeg);
    static QByteArray jpegOf(const QImage& image, int quality = 80);
    static QByteArray pngOf(const QImage& image);

signals:
    void ready();
    void messageReceived(glimmet::Message kind, const QByteArray& payload);
    void ended();

private:
    void readFrames();
    void answer(Message kind, const QByteArray& payload);
    void sendNextMoviePart();

    QSslSocket* m_socket = nullptr;
    QByteArray m_key;
    QByteArray m_identity;
    QByteArray m_buffer;
    QList<Received> m_received;
    QByteArray m_remembered;
    QString m_failure;
    bool m_disconnected = false;
    qint64 m_movieOffset = 0;
    bool m_sendingMovie = false;
    bool m_movieDone = false;
};

}  // namespace glimmet::testing
