/*
 * Plays both ends of a movie transfer over loopback TLS on OpenSSL alone: a companion that
 * connects and sends prebuilt frames, and a receiver that listens, asks for a movie and writes it
 * to a file. Each end does its handshake and all later traffic on one thread of its own, which
 * reports back through flags, counts and times that the caller watches. One movie runs as stop,
 * finishing, the movie parts, movieEnd. If the companion waits for nextPart, the receiver must be
 * told to acknowledge, or each blocks reading from the other.
 */
#include "OpenSslPeers.h"

#include "devices/session/Message.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace glimmet::bench {

namespace {

// The array's size counts the closing zero, so clientKey copies a terminated string, which the
// strcmp in serverKey relies on.
constexpr char kIdentity[] = "Glimmet-1";
// One byte for the kind, then the payload length in four bytes, highest first.
constexpr int kHeaderBytes = 5;

QByteArray keyOf(const QString& code) { return QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256); }

const QByteArray& contextKey(SSL* ssl) {
    return *static_cast<const QByteArray*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

// Returning 0 makes OpenSSL refuse the handshake, so a wrong identity or a key too long for the
// buffer ends there, before anything is copied.
unsigned int serverKey(SSL* ssl, const char* identity, unsigned char* psk, unsigned int maxLength) {
    const QByteArray& key = contextKey(ssl);
    if (std::strcmp(identity, kIdentity) != 0 || static_cast<unsigned int>(key.size()) > maxLength) return 0;
    std::memcpy(psk, key.constData(), static_cast<size_t>(key.size()));
    return static_cast<unsigned int>(key.size());
}

unsigned int clientKey(SSL* ssl, const char*, char* identity, unsigned int maxIdentity, unsigned char* psk,
                       unsigned int maxLength) {
    const QByteArray& key = contextKey(ssl);
    if (sizeof kIdentity > maxIdentity || static_cast<unsigned int>(key.size()) > maxLength) return 0;
    std::memcpy(identity, kIdentity, sizeof kIdentity);
    std::memcpy(psk, key.constData(), static_cast<size_t>(key.size()));
    return static_cast<unsigned int>(key.size());
}

// The session's TLS settings; `key` must outlive the context.
SslContextPtr makeContext(bool server, const QByteArray* key) {
    SslContextPtr context(SSL_CTX_new(server ? TLS_server_method() : TLS_client_method()));
    if (!context) return context;
    // Both bounds are 1.2 because the cipher list below doesn't govern TLS 1.3, which would
    // otherwise be negotiated with a suite of its own.
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_max_proto_version(context.get(), TLS1_2_VERSION);
    SSL_CTX_set_cipher_list(context.get(), "PSK-AES128-GCM-SHA256");
    SSL_CTX_set_app_data(context.get(), const_cast<QByteArray*>(key));
    // Whole socket reads rather than one record's worth at a time.
    SSL_CTX_set_read_ahead(context.get(), 1);
    if (server) {
        SSL_CTX_set_psk_server_callback(context.get(), serverKey);
    } else {
        SSL_CTX_set_psk_client_callback(context.get(), clientKey);
    }
    return context;
}

// Without this the kernel may hold back a five-byte frame such as nextPart until earlier data is
// acknowledged, and that delay would land in the timings.
void setNoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// SSL_read may return less than asked, at most one record, hence the loop. False means the
// connection closed or failed, with data perhaps partly filled. The cap keeps the count within an
// int.
bool readExact(SSL* ssl, char* data, qint64 length) {
    while (length > 0) {
        const int got = SSL_read(ssl, data, static_cast<int>(std::min<qint64>(length, 1 << 30)));
        if (got <= 0) return false;
        data += got;
        length -= got;
    }
    return true;
}

bool writeAll(SSL* ssl, const char* data, qint64 length) {
    while (length > 0) {
        const int sent = SSL_write(ssl, data, static_cast<int>(std::min<qint64>(length, 1 << 30)));
        if (sent <= 0) return false;
        data += sent;
        length -= sent;
    }
    return true;
}

bool writeAll(int fd, const char* data, qint64 length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(length));
        // A signal before any byte was written is no failure, so the same write is tried again.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        length -= written;
    }
    return true;
}

struct Header {
    Message kind;
    qint64 length;
};

std::optional<Header> readHeader(SSL* ssl) {
    unsigned char header[kHeaderBytes];
    if (!readExact(ssl, reinterpret_cast<char*>(header), kHeaderBytes)) return std::nullopt;
    // The bytes 0, 16, 0, 0 give 16 << 16 = 1048576, a 1 MiB part. Widening before the shift keeps
    // a top byte of 128 or more from turning the length negative.
    const qint64 length = (qint64(header[1]) << 24) | (qint64(header[2]) << 16) | (qint64(header[3]) << 8) | header[4];
    return Header{static_cast<Message>(header[0]), length};
}

// Takes an unwanted payload off the stream so that the next readHeader starts on a frame boundary;
// 10000 bytes go as 4096, 4096 and 1808.
bool skip(SSL* ssl, qint64 length) {
    char scrap[4096];
    while (length > 0) {
        const qint64 now = std::min<qint64>(length, sizeof scrap);
        if (!readExact(ssl, scrap, now)) return false;
        length -= now;
    }
    return true;
}

bool sendEmpty(SSL* ssl, Message kind) {
    const char frame[kHeaderBytes] = {static_cast<char>(kind), 0, 0, 0, 0};
    return writeAll(ssl, frame, kHeaderBytes);
}

}  // namespace

// partBytes must be above zero and fit the four length bytes. A movie of 2.5 MiB in 1 MiB parts
// becomes frames with payloads of 1048576, 1048576 and 524288 bytes, each after its own header.
QByteArray moviePartFrames(const QByteArray& movie, qint64 partBytes) {
    QByteArray frames;
    frames.reserve(movie.size() + (movie.size() / partBytes + 1) * kHeaderBytes);
    for (qint64 at = 0; at < movie.size(); at += partBytes) {
        const qint64 length = std::min<qint64>(partBytes, movie.size() - at);
        const char header[kHeaderBytes] = {static_cast<char>(Message::moviePart), static_cast<char>(length >> 24),
                                           static_cast<char>(length >> 16), static_cast<char>(length >> 8),
                                           static_cast<char>(length)};
        frames.append(header, kHeaderBytes);
        frames.append(movie.constData() + at, length);
    }
    return frames;
}

OpenSslCompanion::OpenSslCompanion(QByteArray frames, qint64 frameBytes, bool waitForNextPart)
    : m_frames(std::move(frames)), m_frameBytes(frameBytes), m_waitForNextPart(waitForNextPart) {}

OpenSslCompanion::~OpenSslCompanion() {
    // Wakes the companion's blocking read; its thread then ends.
    if (const int fd = m_fd; fd >= 0) ::shutdown(fd, SHUT_RDWR);
    // The thread uses m_ssl and the socket, so both are released only after it has ended.
    if (m_thread.joinable()) m_thread.join();
    m_ssl.reset();
    if (m_fd >= 0) ::close(m_fd);
}

// The TCP connection is made on the calling thread and the handshake on the new one, so returning
// doesn't mean encrypted. Call it once per companion: assigning over a running thread would
// terminate the program.
void OpenSslCompanion::connectTo(quint16 port, const QString& code, bool sayReady) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) ::close(fd);
        m_failed = true;
        return;
    }
    setNoDelay(fd);
    // Set before the thread starts, since run reads it.
    m_fd = fd;
    m_thread = std::thread([this, port, key = keyOf(code), sayReady] { run(port, key, sayReady); });
}

// The context holds only a pointer to key; taking it by value keeps it alive for the whole
// handshake, when the callback reads it.
void OpenSslCompanion::run(quint16, QByteArray key, bool sayReady) {
    m_context = makeContext(false, &key);
    if (m_context) m_ssl.reset(SSL_new(m_context.get()));
    if (!m_ssl || SSL_set_fd(m_ssl.get(), m_fd) != 1 || SSL_connect(m_ssl.get()) != 1) {
        m_failed = true;
        return;
    }
    m_encrypted = true;
    if (sayReady && !sendEmpty(m_ssl.get(), Message::ready)) return;
    // Answers record, stop and received; other kinds are dropped once their payload is skipped.
    // The loop ends when a read or a reply fails, as when the destructor shuts the socket down.
    for (;;) {
        const std::optional<Header> header = readHeader(m_ssl.get());
        if (!header || !skip(m_ssl.get(), header->length)) break;
        if (header->kind == Message::record) {
            if (!sendEmpty(m_ssl.get(), Message::recording)) break;
        } else if (header->kind == Message::stop) {
            sendMovie();
        } else if (header->kind == Message::received) {
            if (!sendEmpty(m_ssl.get(), Message::ready)) break;
        }
    }
    m_ssl.reset();
}

void OpenSslCompanion::sendMovie() {
    SSL* ssl = m_ssl.get();
    if (!sendEmpty(ssl, Message::finishing)) return;
    // m_frameBytes must be the part size plus its header, 1048581 for 1 MiB parts. Any other step
    // could stop inside a frame, leaving the receiver waiting for the rest and this end for
    // nextPart. The last frame may be shorter.
    for (qint64 at = 0; at < m_frames.size(); at += m_frameBytes) {
        if (!writeAll(ssl, m_frames.constData() + at, std::min(m_frameBytes, m_frames.size() - at))) return;
        if (!m_waitForNextPart) continue;
        // Frames of other kinds that arrive during this wait are discarded unanswered.
        for (;;) {
            const std::optional<Header> header = readHeader(ssl);
            if (!header || !skip(ssl, header->length)) return;
            if (header->kind == Message::nextPart) break;
        }
    }
    if (m_waitForNextPart) {
        // Taken before movieEnd goes out, so it leaves out the receiver's flush to disk and is
        // already set when the receiver sees the movie end.
        m_lastAcknowledgedAt = Clock::now();
        ++m_moviesAcknowledged;
    }
    if (sendEmpty(ssl, Message::movieEnd)) ++m_moviesSent;
}

OpenSslMovieReceiver::OpenSslMovieReceiver(const QString& code, qint64 pieceBytes)
    : m_key(keyOf(code)), m_pieceBytes(pieceBytes) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    // Listening starts before the thread does, so a companion can connect before accept is
    // reached.
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 1) != 0 || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        m_failed = true;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

OpenSslMovieReceiver::~OpenSslMovieReceiver() {
    {
        // Changing the flag under the lock keeps the thread from missing it between testing the
        // condition and going to sleep.
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread may be blocked in accept or in a read rather than on the condition; the two
    // shutdowns wake it there so the join can finish.
    if (m_listenFd >= 0) ::shutdown(m_listenFd, SHUT_RDWR);
    if (const int fd = m_fd; fd >= 0) ::shutdown(fd, SHUT_RDWR);
    if (m_thread.joinable()) m_thread.join();
    m_ssl.reset();
    if (m_fd >= 0) ::close(m_fd);
    if (m_listenFd >= 0) ::close(m_listenFd);
}

void OpenSslMovieReceiver::receive(const QString& path, bool acknowledge) {
    // Cleared before the job is posted; afterwards it could wipe out the result of a movie already
    // finished. There is one job slot, so wait for done or failed before calling again.
    m_done = false;
    {
        std::lock_guard guard(m_lock);
        m_job = Job{path, acknowledge};
    }
    m_wake.notify_all();
}

void OpenSslMovieReceiver::run() {
    const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        m_failed = true;
        return;
    }
    setNoDelay(fd);
    m_fd = fd;
    m_context = makeContext(true, &m_key);
    if (m_context) m_ssl.reset(SSL_new(m_context.get()));
    if (!m_ssl || SSL_set_fd(m_ssl.get(), fd) != 1 || SSL_accept(m_ssl.get()) != 1) {
        m_failed = true;
        return;
    }
    m_encrypted = true;
    for (;;) {
        Job job;
        {
            std::unique_lock guard(m_lock);
            // Testing m_job as well lets a job posted during the handshake start at once, though
            // its notification has passed.
            m_wake.wait(guard, [this] { return m_stopping || m_job; });
            if (m_stopping) return;
            job = *std::exchange(m_job, std::nullopt);
        }
        // A failed movie ends the thread, so later jobs are never taken up and the caller has to
        // watch for failure as well as done.
        if (!receiveMovie(job)) {
            m_failed = true;
            return;
        }
        m_done = true;
    }
}

bool OpenSslMovieReceiver::receiveMovie(const Job& job) {
    SSL* ssl = m_ssl.get();
    // O_EXCL makes an existing file an error, so each movie needs a path not in use.
    const int file = ::open(QFile::encodeName(job.path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0 || !sendEmpty(ssl, Message::stop)) return false;
    std::unique_ptr<char[]> piece(new char[static_cast<size_t>(m_pieceBytes)]);
    m_stored = 0;
    bool whole = true;
    for (;;) {
        const std::optional<Header> header = readHeader(ssl);
        if (!header) {
            whole = false;
            break;
        }
        if (header->kind == Message::movieEnd) break;
        // The companion's finishing frame comes through here and is passed over.
        if (header->kind != Message::moviePart) {
            if (!skip(ssl, header->length)) whole = false;
            if (!whole) break;
            continue;
        }
        for (qint64 left = header->length; left > 0 && whole;) {
            // With pieces of 256 KiB, a 1 MiB part takes four rounds of read and write.
            const qint64 now = std::min(left, m_pieceBytes);
            whole = readExact(ssl, piece.get(), now) && writeAll(file, piece.get(), now);
            left -= now;
        }
        if (!whole) break;
        m_stored += header->length;
        // Noted once the whole part is written but before its acknowledgement, and so without the
        // final flush.
        m_lastStoredAt = Clock::now();
        if (job.acknowledge && !sendEmpty(ssl, Message::nextPart)) {
            whole = false;
            break;
        }
    }
    // The flush and the close stand first in their conditions so that they run even when the movie
    // broke off.
    whole = ::fsync(file) == 0 && whole;
    return ::close(file) == 0 && whole;
}

}  // namespace glimmet::bench
