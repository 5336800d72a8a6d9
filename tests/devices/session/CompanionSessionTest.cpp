/*
 * Runs the companion peer against a real SessionLink over loopback and checks the message
 * sequences between them: ready, screenshots, previews, a recorded movie and a remembered pairing.
 * Messages that reach the receiver collect in session.delivered, which grows through a test, so
 * each step waits for a total count and then checks the new entries by index. Movie parts take
 * another way, through a payload router that streams them piece by piece.
 */
#include "support/companion/LoopbackSession.h"

#include <gtest/gtest.h>

#include <atomic>

namespace glimmet {
namespace {

using testing::CompanionPeer;
using testing::LoopbackSession;

// The companion peer against the real link, through the message sequences the receiver relies on.
TEST(CompanionSession, SaysReadyAndAnswersScreenshotAndPreview) {
    LoopbackSession session;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    session.peer.screenshotData = CompanionPeer::pngOf(picture);
    session.peer.previewJpeg = CompanionPeer::jpegOf(picture);
    session.peer.previewTime = 2.5;
    ASSERT_TRUE(session.open(true));
    ASSERT_TRUE(waitUntil([&] { return session.delivered.size() == 1; }));
    EXPECT_EQ(session.delivered[0].kind, Message::ready);

    session.link->send(Message::screenshot);
    session.link->send(Message::requestPreview);
    ASSERT_TRUE(waitUntil([&] { return session.delivered.size() == 3; }));
    EXPECT_EQ(session.delivered[1].kind, Message::image);
    EXPECT_EQ(session.delivered[1].payload, session.peer.screenshotData);
    EXPECT_EQ(session.delivered[2].kind, Message::previewFrame);
    EXPECT_EQ(session.delivered[2].payload, CompanionPeer::previewPayload(2.5, session.peer.previewJpeg));

    // With no data to offer, the peer has to answer each request with its refusal,
    // previewUnavailable or failed, instead of an empty picture.
    session.peer.previewJpeg.clear();
    session.peer.screenshotData.clear();
    session.link->send(Message::requestPreview);
    session.link->send(Message::screenshot);
    ASSERT_TRUE(waitUntil([&] { return session.delivered.size() == 5; }));
    EXPECT_EQ(session.delivered[3].kind, Message::previewUnavailable);
    EXPECT_EQ(session.delivered[4].kind, Message::failed);
}

TEST(CompanionSession, RecordsAndSendsTheMovieOnePartPerAcknowledgement) {
    LoopbackSession session;
    // A little over 2 MiB, so that the movie needs several parts and the last one is short; three
    // are expected below. The array starts uninitialized, and the loop fills it with a pattern the
    // result can be compared to.
    QByteArray movie(2 * 1024 * 1024 + 12345, Qt::Uninitialized);
    for (qsizetype i = 0; i < movie.size(); ++i) movie[i] = static_cast<char>(i * 7);
    session.peer.movie = movie;
    ASSERT_TRUE(session.open());

    QByteArray assembled;
    std::atomic<int> parts = 0;
    // The callbacks below run on another thread, so they answer through this sender and not
    // through the link itself.
    const SessionSender sender = session.link->sender();
    session.link->setPayloadRouter([&](Message kind, qint64) -> SessionLink::PayloadStream {
        // An empty stream leaves a message to normal delivery. Only movie parts are diverted,
        // which is why they never show up in delivered.
        if (kind != Message::moviePart) return {};
        return [&](const QByteArray& piece, bool last) {
            assembled += piece;  // only this thread touches it until movieEnd
            // A part may come in several pieces. Only its last piece counts the part and asks for
            // the next, so there is one acknowledgement per part, not per piece.
            if (!last) return;
            ++parts;
            sender.send(Message::nextPart);
        };
    });
    session.link->send(Message::record);
    ASSERT_TRUE(waitUntil([&] { return session.delivered.size() == 1; }));
    EXPECT_EQ(session.delivered[0].kind, Message::recording);

    session.link->send(Message::stop);
    // The third message is movieEnd, which follows the last part. Waiting for it is what makes it
    // sound to read the assembled bytes on this thread.
    ASSERT_TRUE(waitUntil([&] { return session.delivered.size() == 3; }));
    EXPECT_EQ(session.delivered[1].kind, Message::finishing);
    EXPECT_EQ(session.delivered[2].kind, Message::movieEnd);
    EXPECT_EQ(parts, 3);
    EXPECT_EQ(assembled, movie);
    EXPECT_TRUE(session.peer.movieComplete());
}

TEST(CompanionSession, RemembersThePairingItIsSent) {
    LoopbackSession session;
    ASSERT_TRUE(session.open());
    session.link->send(Message::remember, QByteArrayLiteral(R"({"name":"Glimmet 1A2B","code":"X"})"));
    // Nothing comes back for a remember message, so the test flushes to be sure the peer has it
    // before looking.
    ASSERT_TRUE(session.flushToPeer());
    EXPECT_EQ(session.peer.remembered(), QByteArrayLiteral(R"({"name":"Glimmet 1A2B","code":"X"})"));
}

}  // namespace
}  // namespace glimmet
