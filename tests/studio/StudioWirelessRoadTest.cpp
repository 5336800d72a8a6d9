/*
 * Sends screenshots and recordings over a real loopback connection and follows them into the store
 * and the editor. The fixture pairs a peer with the receiver, and each test first sets what the
 * peer will deliver, then acts on the controller and waits for the link's phase or the store to
 * change. An ended wait does not prove that nothing more will come, so the tests of cancelled
 * takes spin a little longer before they look for leftovers.
 */
#include "StudioHarness.h"
#include "companion/CompanionPeer.h"
#include "devices/wireless/Receiver.h"
#include "studio/ReceiverLink.h"
#include "support/MemoryKeychain.h"
#include "support/MovieQueueHold.h"

#include <QImage>
#include <QPainter>

#include <optional>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::testing::CompanionPeer;

namespace {

// A controller whose wireless side is the real receiver on loopback, paired with the companion peer.
class StudioWirelessRoad : public ::testing::Test {
protected:
    void SetUp() override {
        auto receiver = std::make_unique<Receiver>(keychain);
        receiver->setListenAddress(QHostAddress::LocalHost);
        auto owned = std::make_unique<ReceiverLink>(std::move(receiver));
        // Taken before ownership moves into the harness; valid only until `h` is reset.
        link = owned.get();
        h = std::make_unique<StudioHarness>(nullptr, folder.file("Captures"), false, std::move(owned));
        // The companion says ready again once a capture was acknowledged, as the phone app does.
        QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [this](Message kind, const QByteArray&) {
            if (kind == Message::received) peer.send(Message::ready);
        });
        // The invitation is awaited only once the island is shown, and the peer needs its port and
        // code to connect.
        h->studio->show();
        ASSERT_TRUE(waitUntil([&] { return link->hasInvitation(); }, kDaemonWait));
        const Invitation invitation = *link->receiver().invitation();
        peer.connectTo(QHostAddress::LocalHost, invitation.port, invitation.pairing.code);
        ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::ready; }, kDaemonWait));
    }
    void TearDown() override {
        // Ends the link while it still exists, as resetting the harness destroys it. The short
        // spin afterwards lets pending events run.
        link->end();
        h.reset();
        spinFor(50);
    }

    // A plain picture whose size, 390 by 844, is what the editor's picture is later checked
    // against.
    static QByteArray screenshot() {
        QImage image(390, 844, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::darkCyan);
        return CompanionPeer::pngOf(image);
    }

    TempFolder folder;
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    CompanionPeer peer;
    ReceiverLink* link = nullptr;
    std::unique_ptr<StudioHarness> h;
};

}  // namespace

TEST_F(StudioWirelessRoad, SOnTheHomePageTakesAScreenshotIntoTheDraft) {
    Studio& s = *h->studio;
    ASSERT_EQ(s.page(), Page::home);
    EXPECT_TRUE(s.companionLive());
    EXPECT_FALSE(s.revealCode());

    // Marks saved earlier for the draft's first capture come back when the editor opens at it.
    const QUuid draft = h->shelf().add(h->png("earlier.png"), std::nullopt, ThoughtBucket::draft);
    ClipTimeline marked;
    ClipTimeline::Mark mark;
    mark.samples = {ClipTimeline::Sample{QPointF(0.5, 0.5), 0}};
    marked.marks = {mark};
    // Saved before the draft is opened, so the marks can only come back from the disk.
    ASSERT_TRUE(marked.save(h->file("earlier.png")).ok());
    // With this draft open, the screenshot becomes its second file instead of starting a thought.
    s.setOpenThoughtID(draft);

    peer.screenshotData = screenshot();
    KeyPress press;
    press.keyCode = 1;
    press.characters = press.charactersIgnoringModifiers = "s";
    // Goes in as a key press, not an action, so the way from key to capture is covered too.
    EXPECT_TRUE(s.key(press));
    EXPECT_TRUE(s.busy());
    ASSERT_TRUE(waitUntil([&] { return h->shelf().item(draft)->files.size() == 2; }, kDaemonWait));
    const QString name = h->shelf().item(draft)->files.at(1);
    EXPECT_TRUE(name.endsWith(".png"));
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.index(), 1);
    EXPECT_EQ(s.currentFile(), h->file(name));
    ASSERT_TRUE(waitUntil([&] { return !s.picture().isNull(); }));
    EXPECT_EQ(s.picture().size(), QSize(390, 844));
    // The phase returns to ready once the peer has answered the acknowledgement, through the
    // handler in SetUp().
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::ready; }));

    s.action("previous");
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.still().marks().size(), 1);
}

TEST_F(StudioWirelessRoad, RecordingRoad) {
    Studio& s = *h->studio;
    // Not a playable movie, only bytes to count. 300 KiB in parts of 64 KiB makes four full parts
    // and one of 44 KiB, so the size check shows that the short last part arrived too.
    QByteArray movie(300 * 1024, 'm');
    peer.movie = movie;
    peer.moviePartSize = 64 * 1024;
    s.action("r");
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::recording; }, kDaemonWait));
    ASSERT_TRUE(s.hasLiveTake());
    EXPECT_TRUE(s.recording());
    ASSERT_TRUE(s.recordingStartedAt());
    // The start is a wall clock time, so it is compared with the real clock, give or take five
    // seconds.
    EXPECT_NEAR(*s.recordingStartedAt(), QtClock().now(), 5);
    s.action("enter");
    ASSERT_TRUE(waitUntil([&] { return !h->shelf().thoughts().isEmpty(); }, kDaemonWait));
    const Thought thought = h->shelf().thoughts().first();
    EXPECT_EQ(thought.bucket, ThoughtBucket::draft);
    ASSERT_EQ(thought.files.size(), 1);
    EXPECT_TRUE(thought.files.first().endsWith(".mp4"));
    EXPECT_EQ(QFileInfo(h->file(thought.files.first())).size(), movie.size());
    EXPECT_FALSE(s.hasLiveTake());
    EXPECT_TRUE(s.hasEditor());
    EXPECT_EQ(s.page(), Page::editor);
}

TEST_F(StudioWirelessRoad, EscapeDuringARecordingLeavesNoThought) {
    Studio& s = *h->studio;
    peer.movie = QByteArray(100 * 1024, 'x');
    s.action("r");
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::recording; }, kDaemonWait));
    s.action("escape");
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::ready; }, kDaemonWait));
    // Gives a late write or filing time to show up before the checks that nothing is there.
    spinFor(100);
    EXPECT_TRUE(h->shelf().thoughts().isEmpty());
    EXPECT_TRUE(QDir(h->captures).entryList({"*.mp4"}, QDir::Files).isEmpty());
}

TEST_F(StudioWirelessRoad, ACancelledRecordingWrittenAfterTheCompanionIsReadyIsNotFiled) {
    Studio& s = *h->studio;
    peer.movie = QByteArray(200 * 1024, 'c');
    peer.moviePartSize = 64 * 1024;
    // The companion says ready as soon as it sent the end of its movie, before the Mac has written it;
    // that ready ends the controller's wait for the cancelled take.
    std::optional<MovieQueueHold> hold;
    // Acts once, on the first nextPart after the peer's movie is complete: `hold` being set turns
    // later messages away. Connected before the recording starts so that this message can't be
    // missed.
    QObject::connect(&peer, &CompanionPeer::messageReceived, &peer, [&](Message kind, const QByteArray&) {
        if (kind != Message::nextPart || !peer.movieComplete() || hold) return;
        hold.emplace();
        peer.send(Message::ready);
    });
    s.action("r");
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::recording; }, 10000));
    s.action("escape");
    ASSERT_TRUE(waitUntil([&] { return hold.has_value(); }, 20000));
    // The phase turns ready while the hold is still on, so the controller is done with the take
    // before its movie is written.
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::ready; }));
    spinFor(100);
    hold->release();
    // The recording's name leaves the writers when the writing is over; only then do the checks
    // for leftovers mean anything.
    EXPECT_TRUE(waitUntil([&] { return h->shelf().writers()->snapshot().isEmpty(); }));
    spinFor(200);
    EXPECT_TRUE(h->shelf().thoughts().isEmpty());
    // Looks for partial files as well as finished ones, as a cancelled take must leave neither.
    EXPECT_TRUE(QDir(h->captures).entryList({"*.mp4", "*.partial"}, QDir::Files).isEmpty());
    // No acknowledgement was sent, so the handler in SetUp() never answered; the ready seen above
    // is the one sent by hand.
    EXPECT_EQ(peer.count(Message::received), 0);
    EXPECT_FALSE(s.hasLiveTake());
}
