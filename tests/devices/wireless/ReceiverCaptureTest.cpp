/*
 * Drives a receiver through screenshots, recordings and previews over a local connection and
 * checks the resulting files, phases and texts. ReceiverCapture pairs a stock peer that answers by
 * itself, while ReceiverListeningForQuiet lets the test send the companion's messages one by one.
 * A recording starts with record(), stops through a second record() or the companion's finishing
 * message, then takes in movie parts, acknowledged with nextPart, until movieEnd completes the
 * file. Where a write has to come late, the test holds the queue or pool that does it, so the
 * order does not rest on timing.
 */
#include "ReceiverFixture.h"

#include "QuietCompanion.h"

#include "devices/preview/LivePreview.h"
#include "devices/session/PreviewCodec.h"
#include "devices/wireless/PreviewLoop.h"
#include "platform/Background.h"
#include "support/ManyScanJpeg.h"
#include "support/MovieQueueHold.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QThreadPool>

#include <optional>

using namespace glimmet;
using glimmet::testing::CompanionPeer;

namespace {

// Draws a yellow rectangle centred on dark cyan, half as wide and high as the image: for 390 by
// 844 it starts at (97, 211) and measures 195 by 422.
QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::darkCyan);
    painter.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), Qt::yellow);
    return image;
}

QByteArray movieBytes(int size) {
    QByteArray bytes(size, '\0');
    // The low byte of i * 131 repeats after 256 bytes; mixing in i >> 9 makes neighbouring
    // 512-byte blocks differ, so byte 0 is 0 but byte 512 is 1. The product fits an int for the
    // sizes used here, up to 4 MiB.
    for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131) ^ (i >> 9));
    return bytes;
}

// Keeps every thread of the background pool, where screenshots are written, busy until released.
class SharedPoolHold {
public:
    SharedPoolHold() {
        // One blocking task per pool thread, so tasks started later queue behind them. The tasks
        // share ownership of the semaphore, which therefore outlives this object if some are still
        // waking up when it goes.
        for (int i = 0; i < m_threads; ++i) glimmet::backgroundTasks()->start([gate = m_gate] { gate->acquire(); });
    }
    // Frees the pool even when a failed assertion leaves the test early; otherwise its threads
    // would stay blocked for the tests that follow.
    ~SharedPoolHold() { release(); }
    void release() {
        m_gate->release(m_threads);
        // With zero here, a second release(), such as the destructor's, adds no permits.
        m_threads = 0;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    int m_threads = glimmet::backgroundTasks()->maxThreadCount();
};

bool isCaptureName(const QString& path, const QString& extension) {
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\."));
    const QString name = QFileInfo(path).fileName();
    // The single dot rules out a second suffix: a UUID followed by .partial.mp4 would pass the
    // other two checks.
    return uuid.match(name).hasMatch() && name.endsWith(u'.' + extension) && name.count(u'.') == 1;
}

}  // namespace

// For tests that script the companion. SetUp pairs nothing here, so a test can pair several fresh
// companions in turn, provided the receiver's earlier session has ended.
class ReceiverListeningForQuiet : public ReceiverFixture {
protected:
    bool pairQuietly(QuietCompanion& companion) {
        if (!listenForInvitation()) return false;
        companion.connectTo(receiver->invitation()->port, receiver->invitation()->pairing.code);
        if (!waitUntil([&] { return receiver->phase() == Phase::connected; }, 10000)) return false;
        // A quiet companion does not announce itself; without this message the receiver would stay
        // in connected.
        companion.send(Message::ready);
        return waitUntil([&] { return receiver->phase() == Phase::ready; });
    }
    // Asks for a recording, which the companion starts and stops at once; its movie is to follow.
    void companionRecords(QuietCompanion& companion) {
        // No wait is needed between the messages, since the stream keeps their order. The receiver
        // may not have read them when this returns, so callers wait for a later effect, such as
        // nextPart.
        receiver->record();
        companion.send(Message::recording);
        companion.send(Message::finishing);
    }
};

// Pairs the stock peer before each test. Clearing messages and changes afterwards keeps the
// pairing out of those lists, which lets tests compare them whole.
class ReceiverCapture : public ReceiverFixture {
protected:
    void SetUp() override {
        ReceiverFixture::SetUp();
        ASSERT_TRUE(listenForInvitation());
        ASSERT_TRUE(pair(peer));
        messages.clear();
        changes.clear();
    }

    // Records while the companion sends the movie in parts; returns when it sent movieEnd.
    void recordMovie(const QByteArray& movie, int partSize) {
        peer.movie = movie;
        peer.moviePartSize = partSize;
        receiver->record();
        // A fatal assertion in here leaves just this helper and the test runs on, so a caller has
        // to check for itself what it relies on afterwards.
        ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
        // Called while recording, record() stops the take instead of starting another.
        receiver->record();
        ASSERT_TRUE(waitUntil([&] { return peer.movieComplete(); }, 20000));
    }

    CompanionPeer peer;
};

TEST_F(ReceiverCapture, ScreenshotsLandAsPngFiles) {
    const QImage image = picture(390, 844);
    const struct {
        const char* format;
        QByteArray payload;
    } cases[] = {
        {"PNG", CompanionPeer::pngOf(image)},
        {"JPEG", CompanionPeer::jpegOf(image)},
    };
    readyAfterReceived(peer);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // Both rounds run in one session, so the lists are emptied by hand. The received messages
        // counted after the loop cover both rounds.
        captures.clear();
        pictures.clear();
        messages.clear();
        peer.screenshotData = c.payload;
        receiver->screenshot();
        // Phase and text change inside screenshot(), before the event loop has run and the
        // companion could answer.
        EXPECT_EQ(receiver->phase(), Phase::receiving);
        EXPECT_TRUE(receiver->capturingScreenshot());
        EXPECT_EQ(receiver->message(), QStringLiteral("Saving screenshot…"));
        ASSERT_TRUE(waitUntil([&] { return captures.size() == 1; }));
        const QString path = captures.first();
        EXPECT_TRUE(isCaptureName(path, QStringLiteral("png")));
        EXPECT_EQ(QFileInfo(path).absolutePath(), capturesFolder());
        // A PNG passes through untouched; anything else is the codec's PNG of it.
        EXPECT_EQ(read(path), *PreviewCodec::toPNG(c.payload));
        if (QByteArray(c.format) == "PNG") {
            EXPECT_EQ(read(path), c.payload);
            EXPECT_TRUE(pictures.first().isNull());
        } else {
            // The picture decoded on the way is the file's, ready to draw.
            EXPECT_EQ(pictures.first().format(), QImage::Format_ARGB32_Premultiplied);
            // QImage equality takes the pixel format into account, hence the conversion of the
            // reloaded file.
            EXPECT_EQ(pictures.first(), QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        EXPECT_EQ(QImage(path).size(), image.size());
        ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
        EXPECT_EQ(messages, (QStringList{QStringLiteral("Saving screenshot…"), QStringLiteral("Ready to capture")}));
    }
    EXPECT_EQ(peer.count(Message::received), 2);
    EXPECT_EQ(capturedFiles().size(), 2);
    // 0x0077 covers Qt's group and other permission bits, so the folder must be open to its owner
    // alone.
    EXPECT_EQ(QFileInfo(capturesFolder()).permissions() & 0x0077, 0);
}

TEST_F(ReceiverCapture, RecordingArrivesPartByPartAndIsMovedIntoPlace) {
    // Three full parts of 1 MiB and a last one of 12345 bytes, hence the four acknowledgements
    // expected below.
    const QByteArray movie = movieBytes(3 * 1024 * 1024 + 12345);
    readyAfterReceived(peer);
    peer.movie = movie;
    peer.moviePartSize = 1024 * 1024;

    QStringList partialNamesHeld;
    // The n-th acknowledgement comes only once the first n parts are in the partial file (the next
    // part may already be on its way in).
    QList<bool> storedBeforeAcknowledged;
    QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&](Message kind, const QByteArray&) {
        if (kind != Message::nextPart) return;
        partialNamesHeld = QStringList(writers->snapshot().values());
        // The last part is short, so four parts' worth, 4194304 bytes, is capped at the movie's
        // 3158073.
        const qint64 acknowledged = std::min<qint64>(peer.count(Message::nextPart) * peer.moviePartSize, movie.size());
        const qint64 stored = QFileInfo(*receiver->recording() + QStringLiteral(".partial")).size();
        storedBeforeAcknowledged.append(stored >= acknowledged);
    });

    receiver->record();
    EXPECT_EQ(receiver->phase(), Phase::starting);
    EXPECT_EQ(receiver->message(), QStringLiteral("Starting recording…"));
    ASSERT_TRUE(receiver->recording().has_value());
    // Kept now because recording() is empty once the movie has been filed.
    const QString destination = *receiver->recording();
    EXPECT_TRUE(isCaptureName(destination, QStringLiteral("mp4")));
    EXPECT_EQ(QFileInfo(destination).absolutePath(), capturesFolder());
    EXPECT_EQ(receiver->byteCount(), 0);

    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
    EXPECT_EQ(receiver->message(), QStringLiteral("Recording iPhone screen…"));
    EXPECT_TRUE(receiver->startedAt().has_value());
    // Recording again while starting or recording does not start a second movie.
    receiver->screenshot();
    EXPECT_EQ(receiver->phase(), Phase::recording);

    receiver->record();
    EXPECT_EQ(receiver->phase(), Phase::receiving);
    EXPECT_EQ(receiver->message(), QStringLiteral("Finishing recording…"));
    EXPECT_FALSE(receiver->startedAt().has_value());
    EXPECT_TRUE(receiver->finishingClip());

    ASSERT_TRUE(waitUntil([&] { return captures.size() == 1; }, 20000));
    EXPECT_EQ(captures.first(), destination);
    EXPECT_EQ(read(destination), movie);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".partial")));
    EXPECT_EQ(receiver->byteCount(), movie.size());
    EXPECT_FALSE(receiver->recording().has_value());
    EXPECT_EQ(peer.count(Message::nextPart), 4);
    EXPECT_EQ(storedBeforeAcknowledged, QList<bool>(4, true));
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
    EXPECT_EQ(peer.count(Message::received), 1);
    EXPECT_EQ(capturedFiles(), QStringList{QFileInfo(destination).fileName()});

    // Every text at its moment; the progress lines come only while receiving.
    ASSERT_GE(messages.size(), 6);
    EXPECT_EQ(messages.mid(0, 4),
              (QStringList{QStringLiteral("Starting recording…"), QStringLiteral("Recording iPhone screen…"),
                           QStringLiteral("Finishing recording…"), QStringLiteral("Saving recording…")}));
    EXPECT_EQ(messages.last(), QStringLiteral("Ready to capture"));
    // Skips the four fixed texts and the closing one: with six messages, mid(4, 1) leaves a single
    // progress line.
    for (const QString& progress : messages.mid(4, messages.size() - 5)) {
        EXPECT_TRUE(progress.startsWith(QStringLiteral("Saving recording · "))) << progress.toStdString();
    }
    // Entering starting is not reported as a change, whereas the step to receiving is, though both
    // happen inside record().
    EXPECT_EQ(changes, (QList<Phase>{Phase::recording, Phase::receiving, Phase::ready}));
    // The names were held against the sweep while the movie came in, and let go afterwards.
    EXPECT_TRUE(partialNamesHeld.contains(QFileInfo(destination).fileName() + QStringLiteral(".partial")));
    EXPECT_TRUE(waitUntil([&] { return writers->snapshot().isEmpty(); }));
}

TEST_F(ReceiverCapture, ReadyBeforeTheMovieIsWrittenDropsTheMovieAndTheSessionGoesOn) {
    const QByteArray movie = movieBytes(2 * 1024 * 1024 + 7);
    // The companion says ready as soon as it sent the end of its movie, while the Mac still writes it.
    std::optional<MovieQueueHold> hold;
    std::optional<QString> destination;
    QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&](Message kind, const QByteArray&) {
        // Waits for an acknowledgement that arrives after movieEnd has gone out. Testing hold
        // keeps a further one from taking the queue twice.
        if (kind != Message::nextPart || !peer.movieComplete() || hold) return;
        destination = receiver->recording();
        // The queue is stopped before ready is sent, so the receiver reads ready with the movie
        // still unfinished.
        hold.emplace();
        peer.send(Message::ready);
    });
    recordMovie(movie, 1024 * 1024);
    // Also guards the dereference further down, which a failure inside recordMovie() would not
    // prevent.
    ASSERT_TRUE(destination.has_value());
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
    hold->release();
    EXPECT_TRUE(waitUntil([&] { return capturedFiles().isEmpty() && writers->snapshot().isEmpty(); }));
    // Nothing signals that a capture was not filed, so the loop runs a little longer to let a
    // stray one show itself.
    spinFor(100);
    EXPECT_TRUE(captures.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(*destination));
    EXPECT_EQ(peer.count(Message::received), 0);
    EXPECT_EQ(receiver->phase(), Phase::ready);

    // The next capture of the same session is filed as usual.
    peer.screenshotData = CompanionPeer::pngOf(picture(20, 30));
    receiver->screenshot();
    ASSERT_TRUE(waitUntil([&] { return captures.size() == 1; }));
    EXPECT_EQ(read(captures.first()), peer.screenshotData);
    EXPECT_TRUE(waitUntil([&] { return peer.count(Message::received) == 1; }));
}

TEST_F(ReceiverCapture, SessionEndingMidMovieLeavesNoFile) {
    const QByteArray movie = movieBytes(4 * 1024 * 1024);
    QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&](Message kind, const QByteArray&) {
        // Breaks the connection at the second of four expected acknowledgements, so there is data
        // on disk to clean up and more still due.
        if (kind == Message::nextPart && peer.count(Message::nextPart) == 2) peer.abort();
    });
    peer.movie = movie;
    peer.moviePartSize = 1024 * 1024;
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
    // Still set while recording, but cleared when the session closes; the last check needs the
    // path.
    const QString destination = *receiver->recording();
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }, 20000));
    EXPECT_FALSE(receiver->recording().has_value());
    EXPECT_FALSE(receiver->startedAt().has_value());
    EXPECT_EQ(changes.last(), Phase::idle);
    EXPECT_TRUE(captures.isEmpty());
    // The queue lets go of the partial file behind its last write.
    EXPECT_TRUE(waitUntil([&] { return capturedFiles().isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return writers->snapshot().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(destination));
}

TEST_F(ReceiverCapture, EndMidMovieLeavesNoFile) {
    peer.movie = movieBytes(4 * 1024 * 1024);
    peer.moviePartSize = 1024 * 1024;
    QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&](Message kind, const QByteArray&) {
        // end() runs inside the handler for the first acknowledgement, so the receiver is stopped
        // from its own side with the movie incomplete.
        if (kind == Message::nextPart && peer.count(Message::nextPart) == 1) receiver->end();
    });
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }, 20000));
    EXPECT_EQ(receiver->message(), QStringLiteral("Session ended."));
    EXPECT_TRUE(waitUntil([&] { return capturedFiles().isEmpty(); }));
    EXPECT_TRUE(captures.isEmpty());
}

TEST_F(ReceiverListeningForQuiet, FailedWhileStartingLeavesTheSessionReadyForAScreenshot) {
    QuietCompanion companion;
    ASSERT_TRUE(pairQuietly(companion));
    changes.clear();

    receiver->record();
    // Makes sure the request has reached the companion, so that the failure answers this recording
    // and finds the receiver still starting.
    ASSERT_TRUE(waitUntil([&] { return companion.count(Message::record) == 1; }));
    const QString destination = *receiver->recording();
    companion.send(Message::failed);
    ASSERT_TRUE(waitUntil([&] { return !changes.isEmpty(); }));
    // A single entry shows that the failure leads straight back to ready and leaves the session
    // open.
    EXPECT_EQ(changes, QList<Phase>{Phase::ready});
    EXPECT_EQ(receiver->message(), QStringLiteral("No frame available. Try again."));
    EXPECT_FALSE(receiver->recording().has_value());
    // A late recording report finds no recording to start.
    companion.send(Message::recording);
    spinFor(200);
    EXPECT_EQ(receiver->phase(), Phase::ready);

    // The next screenshot is taken, not refused as unexpected.
    receiver->screenshot();
    ASSERT_TRUE(waitUntil([&] { return companion.count(Message::screenshot) == 1; }));
    const QByteArray png = CompanionPeer::pngOf(picture(20, 30));
    companion.send(Message::image, png);
    ASSERT_TRUE(waitUntil([&] { return captures.size() == 1; }));
    EXPECT_EQ(read(captures.first()), png);
    EXPECT_TRUE(waitUntil([&] { return companion.count(Message::received) == 1; }));
    EXPECT_EQ(capturedFiles(), QStringList{QFileInfo(captures.first()).fileName()});
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral(".partial")));
}

TEST_F(ReceiverListeningForQuiet, PartsAfterTheMovieEndedCloseTheSession) {
    QuietCompanion companion;
    ASSERT_TRUE(pairQuietly(companion));
    companionRecords(companion);
    companion.send(Message::moviePart, QByteArrayLiteral("abc"));
    ASSERT_TRUE(waitUntil([&] { return companion.count(Message::nextPart) == 1; }));
    companion.send(Message::movieEnd);
    ASSERT_TRUE(waitUntil([&] { return captures.size() == 1; }));
    EXPECT_EQ(read(captures.first()), QByteArrayLiteral("abc"));
    // The first movie is already filed when this part comes, so no recording is left to take it.
    // The session closes, but the finished file must keep its three bytes.
    companion.send(Message::moviePart, QByteArrayLiteral("def"));
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
    EXPECT_EQ(receiver->message(), QStringLiteral("Unexpected recording size."));
    EXPECT_EQ(read(captures.first()), QByteArrayLiteral("abc"));
}

TEST_F(ReceiverListeningForQuiet, MovieEndOutsideReceivingClosesTheSessionAndFilesNothing) {
    const struct {
        const char* what;
        // False sends movieEnd while the phase is still recording. True lets finishing and then
        // ready go first, so the phase is already ready when movieEnd comes.
        bool readyFirst;
    } cases[] = {
        {"still recording", false},
        {"the companion said ready first", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        captures.clear();
        QuietCompanion companion;
        ASSERT_TRUE(pairQuietly(companion));
        receiver->record();
        companion.send(Message::recording);
        ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
        const QString destination = *receiver->recording();
        if (c.readyFirst) companion.send(Message::finishing);
        companion.send(Message::moviePart, movieBytes(4096));
        // The part is acknowledged even in the round that sent no finishing, so both rounds have a
        // stored part that must be removed again.
        ASSERT_TRUE(waitUntil([&] { return companion.count(Message::nextPart) == 1; }));
        if (c.readyFirst) {
            companion.send(Message::ready);
            ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
        }
        companion.send(Message::movieEnd);
        ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
        EXPECT_EQ(receiver->message(), QStringLiteral("Unexpected capture."));
        EXPECT_FALSE(receiver->recording().has_value());
        EXPECT_TRUE(waitUntil([&] { return capturedFiles().isEmpty() && writers->snapshot().isEmpty(); }));
        spinFor(100);
        EXPECT_TRUE(captures.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_EQ(companion.count(Message::received), 0);
        // Puts the receiver at rest for the next round, which listens again and pairs a new
        // companion.
        receiver->end();
    }
}

TEST_F(ReceiverListeningForQuiet, CapturesFinishedAfterTheirSessionOrPhaseEndedAreDeleted) {
    // The write of each capture is held until the session has closed under it, or the companion has
    // said ready: the finished file is then no longer wanted.
    const QByteArray png = CompanionPeer::pngOf(picture(40, 60));
    // Three bytes over 1 MiB make two parts: a full one and one of three bytes.
    const QByteArray movie = movieBytes(1024 * 1024 + 3);
    enum class Then { hangUp, ready };
    for (const bool isMovie : {false, true}) {
        for (const Then then : {Then::hangUp, Then::ready}) {
            SCOPED_TRACE(std::string(isMovie ? "movie, " : "screenshot, ") +
                         (then == Then::hangUp ? "session closed" : "companion ready"));
            captures.clear();
            QuietCompanion companion;
            ASSERT_TRUE(pairQuietly(companion));
            std::optional<MovieQueueHold> movieHold;
            std::optional<SharedPoolHold> poolHold;
            if (isMovie) {
                companionRecords(companion);
                companion.send(Message::moviePart, movie.left(1024 * 1024));
                ASSERT_TRUE(waitUntil([&] { return companion.count(Message::nextPart) == 1; }));
                companion.send(Message::moviePart, movie.mid(1024 * 1024));
                ASSERT_TRUE(waitUntil([&] { return companion.count(Message::nextPart) == 2; }));
                // Taken after both parts are acknowledged, so what is held is the finishing of the
                // file and not the storing of its parts.
                movieHold.emplace();
                companion.send(Message::movieEnd);
            } else {
                receiver->screenshot();
                ASSERT_TRUE(waitUntil([&] { return companion.count(Message::screenshot) == 1; }));
                // Taken before the image is sent, so the write of the screenshot has to queue
                // behind the blocked threads.
                poolHold.emplace();
                companion.send(Message::image, png);
            }
            if (then == Then::hangUp) {
                // The image or movieEnd sent above still goes out first, so the receiver has the
                // whole capture in hand when the connection closes.
                companion.hangUpAfterWriting();
                ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
            } else {
                companion.send(Message::ready);
                ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
            }
            if (movieHold) movieHold->release();
            if (poolHold) poolHold->release();
            EXPECT_TRUE(waitUntil([&] { return capturedFiles().isEmpty() && writers->snapshot().isEmpty(); }));
            spinFor(100);
            EXPECT_TRUE(captures.isEmpty());
            EXPECT_EQ(companion.count(Message::received), 0);
            receiver->end();
        }
    }
}

TEST_F(ReceiverListeningForQuiet, PreviewLoopWaitsQuietlyUntilReady) {
    ASSERT_TRUE(listenForInvitation());
    QuietCompanion companion;
    companion.connectTo(receiver->invitation()->port, receiver->invitation()->pairing.code);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::connected; }, 10000));
    // The preview is visible but the session merely connected: the loop has to keep running
    // without asking for anything, then begin by itself once ready comes.
    receiver->preview().setVisible(true);
    // The loop belongs to the caller, who has to delete it.
    std::unique_ptr<PreviewLoop> loop(receiver->runPreview());
    spinFor(700);
    EXPECT_TRUE(loop->running());
    EXPECT_EQ(companion.count(Message::requestPreview), 0);
    companion.send(Message::ready);
    EXPECT_TRUE(waitUntil([&] { return companion.count(Message::requestPreview) >= 1; }));
}

TEST_F(ReceiverListeningForQuiet, EmptyMovieClosesTheSession) {
    QuietCompanion companion;
    ASSERT_TRUE(pairQuietly(companion));
    companionRecords(companion);
    // No part came before the end, so there are no bytes to file. The receiver closes the session
    // instead of leaving an empty movie behind.
    companion.send(Message::movieEnd);
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
    EXPECT_EQ(receiver->message(), QStringLiteral("Unexpected capture."));
    EXPECT_TRUE(captures.isEmpty());
    EXPECT_TRUE(capturedFiles().isEmpty());
}

TEST_F(ReceiverCapture, CompanionThatCannotTakeAScreenshot) {
    // With no data to give, the outcome is the same text that a failed message brings, and the
    // session stays open for another try.
    peer.screenshotData.clear();
    receiver->screenshot();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::ready; }));
    EXPECT_EQ(receiver->message(), QStringLiteral("No frame available. Try again."));
    EXPECT_EQ(changes, QList<Phase>{Phase::ready});
    EXPECT_TRUE(captures.isEmpty());
}

TEST_F(ReceiverCapture, OutOfTurnMessagesCloseTheSessionWithTheirReason) {
    const struct {
        const char* what;
        Message kind;
        QByteArray payload;
        // Rows marked true hand their payload to the peer as its screenshot and leave kind unread;
        // the others send kind and payload directly.
        bool asked;
        const char* reason;
    } cases[] = {
        {"image never asked for", Message::image, CompanionPeer::pngOf(picture(4, 4)), false, "Unexpected capture."},
        {"image that is no picture", Message::image, QByteArrayLiteral("not a picture"), true,
         "Couldn’t decode the screenshot."},
        {"JPEG of thousands of scans", Message::image, manyScanJpeg(4000, 4000, 20000), true,
         "Couldn’t decode the screenshot."},
        {"movie part without a recording", Message::moviePart, QByteArrayLiteral("xyz"), false,
         "Unexpected recording size."},
        {"movie end without a recording", Message::movieEnd, {}, false, "Unexpected capture."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionPeer companion;
        // The first round uses the peer that SetUp paired. A session does not survive its round,
        // so later rounds find the receiver idle and pair their own companion.
        if (receiver->phase() == Phase::idle) {
            ASSERT_TRUE(listenForInvitation());
            ASSERT_TRUE(pair(companion));
        }
        changes.clear();
        // In the first round the new companion has not connected and so is not encrypted, which
        // selects peer.
        CompanionPeer& active = receiver->phase() == Phase::ready && companion.encrypted() ? companion : peer;
        if (c.asked) {
            active.screenshotData = c.payload;
            receiver->screenshot();
        } else {
            active.send(c.kind, c.payload);
        }
        ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
        EXPECT_EQ(receiver->message(), QString::fromUtf8(c.reason));
        // The close must be reported once; a second report would have an owner handle the same
        // ending twice.
        EXPECT_EQ(changes.size(), 1);
        EXPECT_TRUE(waitUntil([&] { return active.disconnected(); }));
        EXPECT_TRUE(capturedFiles().isEmpty());
        EXPECT_TRUE(captures.isEmpty());
        receiver->end();
    }
}

TEST_F(ReceiverCapture, OperationsOutsideTheirPhaseDoNothing) {
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::recording; }));
    receiver->screenshot();
    EXPECT_EQ(receiver->phase(), Phase::recording);
    receiver->end();
    // end() leaves a text of its own. Once that is cleared, a new one could come only from the two
    // refused calls below.
    messages.clear();
    receiver->screenshot();
    receiver->record();
    EXPECT_EQ(receiver->phase(), Phase::idle);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(peer.count(Message::screenshot), 0);
}

TEST_F(ReceiverCapture, OwnerStoppingTheRecordingAsItStartsKeepsItsText) {
    // The owner discards the take the moment it starts, as it does for a cancelled capture.
    receiver->onChange = [this] {
        // Runs inside the receiver's own call to onChange, so record() re-enters the receiver. The
        // recording text has to be set before that call, or it would replace the finishing text
        // afterwards.
        if (receiver->phase() == Phase::recording) receiver->record();
    };
    receiver->record();
    ASSERT_TRUE(waitUntil([&] { return peer.count(Message::stop) == 1; }));
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages.mid(0, 3),
              (QStringList{QStringLiteral("Starting recording…"), QStringLiteral("Recording iPhone screen…"),
                           QStringLiteral("Finishing recording…")}));
}

TEST_F(ReceiverCapture, RecordingClearsTheSaveIssue) {
    receiver->setSaveIssue(QStringLiteral("Pairing is temporary. This session still works."));
    receiver->record();
    // Checked without turning the event loop: record() itself clears the issue, not the
    // companion's reply.
    EXPECT_FALSE(receiver->saveIssue().has_value());
}

TEST_F(ReceiverCapture, CapturesFolderThatCannotBeMade) {
    // A file where the folder should be.
    QFile blocker(capturesFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder is needed before the companion is asked, so a failure costs just this take: the
    // phase stays ready and no record message goes out.
    receiver->record();
    EXPECT_EQ(receiver->phase(), Phase::ready);
    EXPECT_EQ(receiver->message(), QStringLiteral("Couldn’t create the captures folder."));
    EXPECT_FALSE(receiver->recording().has_value());
    spinFor(100);
    EXPECT_EQ(peer.count(Message::record), 0);

    peer.screenshotData = CompanionPeer::pngOf(picture(4, 4));
    // For a screenshot the folder matters once the image has arrived. The failure then ends the
    // session, unlike that of the recording above.
    receiver->screenshot();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
    EXPECT_TRUE(receiver->message().startsWith(QStringLiteral("Couldn’t save the capture. ")));
    // The prefix alone is not enough; a reason has to follow it.
    EXPECT_GT(receiver->message().size(), QStringLiteral("Couldn’t save the capture. ").size());
}

TEST_F(ReceiverCapture, PreviewIsPulledWhileVisible) {
    peer.previewJpeg = CompanionPeer::jpegOf(picture(120, 260));
    receiver->preview().setVisible(true);
    receiver->requestPreviewNow();
    ASSERT_TRUE(waitUntil([&] { return !receiver->preview().frame().isNull(); }));
    EXPECT_EQ(receiver->preview().size(), QSize(120, 260));

    const int before = peer.count(Message::requestPreview);
    PreviewLoop* loop = receiver->runPreview();
    EXPECT_TRUE(loop->running());
    // More than before + 2 means at least three further requests, which shows that the loop
    // repeats and does not ask just once.
    ASSERT_TRUE(waitUntil([&] { return peer.count(Message::requestPreview) > before + 2; }));
    // Hiding the preview is enough to stop the loop; deleting it remains the caller's task.
    receiver->preview().setVisible(false);
    ASSERT_TRUE(waitUntil([&] { return !loop->running(); }));
    delete loop;

    // Without a visible picture the loop ends at once.
    PreviewLoop* idle = receiver->runPreview();
    EXPECT_FALSE(idle->running());
    delete idle;
}

TEST_F(ReceiverCapture, PreviewUnavailableShowsTheWaitingState) {
    // The peer has no picture to give. The request must still come to an end, in the waiting state
    // and with no frame set.
    peer.previewJpeg.clear();
    receiver->preview().setVisible(true);
    receiver->requestPreviewNow();
    ASSERT_TRUE(waitUntil([&] { return receiver->preview().waiting(); }));
    EXPECT_TRUE(receiver->preview().frame().isNull());
}

TEST_F(ReceiverCapture, CloseResetsTheSessionAndThePreview) {
    peer.previewJpeg = CompanionPeer::jpegOf(picture(40, 40));
    receiver->preview().setVisible(true);
    receiver->requestPreviewNow();
    // A frame has to be there first, or the null check after the close would pass without anything
    // having been reset.
    ASSERT_TRUE(waitUntil([&] { return !receiver->preview().frame().isNull(); }));
    peer.finish();
    ASSERT_TRUE(waitUntil([&] { return receiver->phase() == Phase::idle; }));
    EXPECT_FALSE(receiver->preview().visible());
    EXPECT_TRUE(receiver->preview().frame().isNull());
    EXPECT_EQ(changes, QList<Phase>{Phase::idle});
    EXPECT_FALSE(receiver->message().isEmpty());
    // The exact text is left open: it must say something, and it must not be the one that belongs
    // to a live session.
    EXPECT_NE(receiver->message(), QStringLiteral("Ready to capture"));
}
