/*
 * Drives LivePreview over a loopback companion session and checks when it asks for previews and
 * which picture it ends up showing. The fixture stops the peer from answering by itself, so a test
 * hands each payload to receive() and counts the requests that reached the peer. Time is a fixture
 * member that tests move forward, which makes the two-second resend testable without sleeping.
 * Decoding finishes later than receive() returns, so tests wait for a state with waitUntil and use
 * spinFor to show that a late result changes nothing. Where the order of decodes matters, a
 * replacement unpacker is held on a semaphore.
 */
#include "devices/preview/LivePreview.h"

#include "support/FakeSampleBufferRenderer.h"
#include "support/QtWait.h"
#include "support/companion/LoopbackSession.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <QSemaphore>
#include <QThreadPool>
#include <mutex>

namespace glimmet {
namespace {

using namespace std::chrono_literals;
using testing::CompanionPeer;
using testing::LoopbackSession;

// Packs a time and a JPEG into the payload form the peer sends. Tests tell frames apart by size or
// time rather than by colour, since JPEG does not keep pixel values exactly.
QByteArray jpegFrame(double time, int width, int height, QColor color = Qt::blue) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return CompanionPeer::previewPayload(time, CompanionPeer::jpegOf(image));
}

// Collects the preview category's log lines.
class PreviewLog {
public:
    // Qt takes a plain function pointer as its handler, so the lambda can capture nothing and the
    // lines have to live in a static list. That list outlasts each instance, hence the clear.
    // While the handler is installed, messages of other categories are swallowed, not passed on to
    // the previous handler.
    PreviewLog() {
        s_lines.clear();
        m_previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            // Wrapping the category in a QByteArray compares its text; comparing the raw pointers
            // would compare addresses.
            if (QByteArray(context.category) == "dev.kestrow.glimmet.preview") s_lines.append({type, text});
        });
    }
    ~PreviewLog() { qInstallMessageHandler(m_previous); }
    static inline QList<QPair<QtMsgType, QString>> s_lines;

private:
    QtMessageHandler m_previous;
};

// The preview is declared after the session and so is destroyed before it, while the link it was
// given still exists.
class LivePreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a link that
        // never opened.
        ASSERT_TRUE(session.open());
        session.peer.answerPreviews = false;
        // The lambda reads the member at each call, so a test advances the model's clock just by
        // adding to now.
        preview.setClock([this] { return now; });
    }

    // Flushes first, so that requests already sent have arrived before they are counted. The count
    // covers the whole test and is never set back: a second request shows as 2, not as 1 more.
    int requestsSeen() {
        EXPECT_TRUE(session.flushToPeer());
        return session.peer.count(Message::requestPreview);
    }

    LoopbackSession session;
    LivePreview preview;
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
};

TEST_F(LivePreviewTest, HiddenModelRequestsNothing) {
    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), 0);
}

// With the first request at 0 s, the replenish at 1.5 s is too early and sends nothing. The one at
// 2.1 s is past the limit, so it resends, logs and turns waiting on. The one at 3.1 s comes only 1
// s after the resend and stays quiet.
TEST_F(LivePreviewTest, OneRequestAtATimeAndAResendAfterTwoSecondsWithoutAPicture) {
    PreviewLog log;
    preview.setVisible(true);
    preview.replenish(session.link.get());
    now += 1500ms;
    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), 1);
    EXPECT_FALSE(preview.waiting());

    now += 600ms;
    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), 2);
    EXPECT_TRUE(preview.waiting());
    // Exactly one line also shows that neither the first request nor the early replenish logged
    // anything.
    ASSERT_EQ(PreviewLog::s_lines.size(), 1);
    EXPECT_EQ(PreviewLog::s_lines[0].first, QtInfoMsg);
    EXPECT_EQ(PreviewLog::s_lines[0].second,
              QStringLiteral("Wireless preview timed out waiting for initial frame; retrying requestPreview"));

    now += 1s;
    preview.replenish(session.link.get());  // the resend restarted the two seconds
    EXPECT_EQ(requestsSeen(), 2);
}

// The frame settles the first request and the next replenish sends the second. That one then goes
// unanswered for 5 s, well past the resend limit, yet no third follows because a picture is
// already on screen.
TEST_F(LivePreviewTest, NoResendOnceAPictureIsShowing) {
    preview.setVisible(true);
    preview.replenish(session.link.get());
    preview.receive(jpegFrame(1.5, 100, 200), session.link.get(), false);
    ASSERT_TRUE(waitUntil([this] { return !preview.frame().isNull(); }));
    preview.replenish(session.link.get());
    now += 5s;
    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), 2);
}

TEST_F(LivePreviewTest, DecodedFramePublishesPictureTimeAndSize) {
    QSignalSpy frames(&preview, &LivePreview::frameChanged);
    preview.setVisible(true);
    // No request was made before this frame: a visible model takes a picture it did not ask for.
    preview.receive(jpegFrame(1.5, 100, 200), session.link.get(), false);
    ASSERT_TRUE(waitUntil([this] { return !preview.frame().isNull(); }));
    EXPECT_EQ(preview.size(), QSize(100, 200));
    EXPECT_EQ(preview.frameTime(), 1.5);
    EXPECT_FALSE(preview.waiting());
    // Turning visible emits no frameChanged of its own, and the arriving picture accounts for
    // exactly one.
    EXPECT_EQ(frames.count(), 1);
    EXPECT_EQ(requestsSeen(), 0);  // not active: nothing asked

    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), 1);
}

// The last argument of receive() marks the session as active. With it set, the next request goes
// out without a replenish and counts as outstanding, so the replenish that follows must not send a
// second one.
TEST_F(LivePreviewTest, ActiveAnswerAsksForTheNextFrameAtOnce) {
    preview.setVisible(true);
    preview.receive(jpegFrame(0, 10, 10), session.link.get(), true);
    EXPECT_EQ(requestsSeen(), 1);
    preview.replenish(session.link.get());  // that request is outstanding
    EXPECT_EQ(requestsSeen(), 1);
}

TEST_F(LivePreviewTest, UnavailableShowsWaitingAndAsksNothing) {
    preview.setVisible(true);
    preview.receive(jpegFrame(0, 10, 10), session.link.get(), false);
    ASSERT_TRUE(waitUntil([this] { return !preview.frame().isNull(); }));
    // An empty payload stands for the previewUnavailable answer. It removes the picture and its
    // size, and although the session is active it asks for nothing, which leaves the next request
    // to replenish.
    preview.receive(QByteArray(), session.link.get(), true);
    EXPECT_TRUE(preview.waiting());
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_EQ(preview.size(), std::nullopt);
    EXPECT_EQ(requestsSeen(), 0);
}

TEST_F(LivePreviewTest, FrameThatDoesNotDecodeIsLoggedAndShowsWaiting) {
    PreviewLog log;
    preview.setVisible(true);
    // The payload is built like those of the other tests; what differs is the width of 1081, for
    // which unpack yields no picture. The time is still read from it, so frameTime becomes 2.0
    // even though nothing can be shown.
    preview.receive(jpegFrame(2, 1081, 10), session.link.get(), false);
    ASSERT_TRUE(waitUntil([this] { return preview.waiting(); }));
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_EQ(preview.frameTime(), 2.0);
    ASSERT_EQ(PreviewLog::s_lines.size(), 1);
    EXPECT_EQ(PreviewLog::s_lines[0].first, QtWarningMsg);
    EXPECT_EQ(PreviewLog::s_lines[0].second, QStringLiteral("PreviewCodec.unpack returned nil frame"));
}

TEST_F(LivePreviewTest, FramesDecodeOneAtATimeAndTheNewestWaitingFrameWins) {
    // The first decode blocks until released; the frames that come meanwhile wait.
    QSemaphore gate;
    std::mutex lock;
    QList<double> decoded;
    // The unpacker runs on another thread than the test, so what it shares with the test is either
    // atomic or guarded by the mutex. A value of mostAtOnce above 1 would mean that two decodes
    // overlapped.
    std::atomic<int> running = 0, mostAtOnce = 0;
    preview.setUnpacker([&](const QByteArray& payload) {
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        PreviewCodec::Unpacked result = PreviewCodec::unpack(payload);
        // Only the frame with time 1.0 is held, and it is held after unpacking, so its result is
        // complete and merely late.
        if (result.time == 1.0) gate.acquire();
        {
            std::lock_guard guard(lock);
            // Recorded after the gate, so the list holds the frames in the order their decodes
            // finished.
            decoded.append(result.time.value_or(-1));
        }
        --running;
        return result;
    });
    // Every picture that is ever shown, by its size (each frame has its own).
    QList<QSize> shown;
    QObject::connect(&preview, &LivePreview::frameChanged, &preview, [&] {
        if (!preview.frame().isNull()) shown.append(preview.frame().size());
    });
    preview.setVisible(true);
    // Frame 1 goes straight to the unpacker. Frame 2 has to wait, and frame 3 then takes its
    // place, so frame 2 is never unpacked and decoded ends as 1, 3. The link may be null here
    // because an inactive answer sends no request.
    preview.receive(jpegFrame(1, 10, 10, Qt::red), nullptr, false);
    preview.receive(jpegFrame(2, 20, 20, Qt::green), nullptr, false);
    preview.receive(jpegFrame(3, 30, 30, Qt::blue), nullptr, false);
    // Gives a picture time to appear; none may, since frame 1 is still held at the gate.
    spinFor(50);
    EXPECT_TRUE(preview.frame().isNull());
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return preview.frameTime() == 3.0; }));
    EXPECT_EQ(preview.size(), QSize(30, 30));
    // Leaves time for a late picture to slip in after frame 3, which the list of shown sizes would
    // then reveal.
    spinFor(50);
    // The first frame was decoded, but newer ones had come meanwhile: it is never shown.
    EXPECT_EQ(shown, QList<QSize>{QSize(30, 30)});
    std::lock_guard guard(lock);
    EXPECT_EQ(decoded, (QList<double>{1, 3}));
    EXPECT_EQ(mostAtOnce, 1);
}

TEST_F(LivePreviewTest, AnswersDuringADecodeDropsItsPicture) {
    // The decode of the first frame is held while a newer answer comes; once released, its picture
    // must not be shown over the newer answer.
    const struct {
        const char* what;
        QByteArray answer;
        std::optional<QSize> size;
        bool waiting;
    } cases[] = {
        {"a newer frame", jpegFrame(2, 20, 20, Qt::green), QSize(20, 20), false},
        {"previewUnavailable", QByteArray(), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a model of its own, so that no picture or waiting state carries over from
        // the case before.
        LivePreview model;
        QSemaphore gate;
        std::atomic<int> finished = 0;
        model.setUnpacker([&](const QByteArray& payload) {
            PreviewCodec::Unpacked result = PreviewCodec::unpack(payload);
            if (result.time == 1.0) gate.acquire();
            ++finished;
            return result;
        });
        QList<QSize> shown;
        QObject::connect(&model, &LivePreview::frameChanged, &model, [&] {
            if (!model.frame().isNull()) shown.append(model.frame().size());
        });
        model.setVisible(true);
        model.receive(jpegFrame(1, 10, 10, Qt::red), nullptr, false);
        model.receive(c.answer, nullptr, false);
        gate.release();
        // An empty answer is never unpacked, so only the held decode finishes in that case; with a
        // newer frame both decodes do.
        ASSERT_TRUE(waitUntil([&] { return finished == (c.answer.isEmpty() ? 1 : 2); }));
        // The counter rises before the unpacker returns, so the result may still be on its way to
        // the model. Without this pause the checks could pass before a stale picture lands.
        spinFor(50);
        EXPECT_EQ(model.size(), c.size);
        EXPECT_EQ(model.waiting(), c.waiting);
        EXPECT_EQ(shown, c.size ? QList<QSize>{*c.size} : QList<QSize>{});
    }
}

// The model is visible again by the time the decode ends, so looking at visibility alone would let
// the old picture through. A result belongs to the showing in which its frame came, and hiding
// ends that showing.
TEST_F(LivePreviewTest, HidingDuringADecodeDropsItsResult) {
    QSemaphore gate;
    std::atomic<bool> done = false;
    preview.setUnpacker([&](const QByteArray& payload) {
        gate.acquire();
        const PreviewCodec::Unpacked result = PreviewCodec::unpack(payload);
        done = true;
        return result;
    });
    preview.setVisible(true);
    preview.receive(jpegFrame(1, 10, 10), nullptr, false);
    preview.setVisible(false);
    preview.setVisible(true);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return done.load(); }));
    spinFor(50);
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_EQ(preview.frameTime(), std::nullopt);
}

TEST_F(LivePreviewTest, ReceiveWhileHiddenOnlyClearsTheOutstandingRequest) {
    preview.setVisible(true);
    preview.replenish(session.link.get());
    preview.setVisible(false);
    // On a visible model an active answer would ask for the next frame. Here the count has to stay
    // at the one request made before hiding, and the picture is ignored.
    preview.receive(jpegFrame(1, 10, 10), session.link.get(), true);
    spinFor(50);
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_FALSE(preview.waiting());
    EXPECT_EQ(requestsSeen(), 1);
}

TEST_F(LivePreviewTest, HidingAgainClearsTheStateAndFlushesTheSink) {
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    preview.sampleSink().attach(renderer);
    QSignalSpy visibility(&preview, &LivePreview::visibleChanged);
    // The model starts out hidden, so neither call changes visibility and visibleChanged stays
    // silent. Each one still flushes the sink, which makes two removing flushes.
    preview.setVisible(false);
    preview.setVisible(false);
    EXPECT_EQ(renderer->removingFlushes, 2);
    EXPECT_EQ(visibility.count(), 0);
}

TEST_F(LivePreviewTest, DirectStreamOnAHiddenModel) {
    // There is no setVisible here: the direct stream makes the model visible by itself and
    // supplies the size, while the frame stays null because no picture was pulled.
    preview.markDirectStreamActive(QSize(1170, 2532));
    EXPECT_TRUE(preview.visible());
    EXPECT_FALSE(preview.waiting());
    EXPECT_TRUE(preview.hasDirectStream());
    EXPECT_EQ(preview.size(), QSize(1170, 2532));
    EXPECT_TRUE(preview.frame().isNull());
}

TEST_F(LivePreviewTest, DirectStreamReplacesAPulledPicture) {
    preview.setVisible(true);
    preview.receive(jpegFrame(3, 10, 10), nullptr, false);
    ASSERT_TRUE(waitUntil([this] { return !preview.frame().isNull(); }));
    // The size has to come from the stream now, not from the 10 by 10 picture it replaces.
    preview.markDirectStreamActive(QSize(640, 480));
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_EQ(preview.size(), QSize(640, 480));
}

TEST_F(LivePreviewTest, ResetKeepsTheFrameTimeAndTheHooks) {
    auto renderer = std::make_shared<FakeSampleBufferRenderer>();
    preview.sampleSink().attach(renderer);
    preview.snapshotCurrentFrame = [] { return std::optional<QImage>(); };
    preview.currentFrameTimeProvider = [] { return std::optional<double>(4.0); };
    preview.setVisible(true);
    // Being active, this answer sends a request that nobody answers, so one is outstanding when
    // reset() runs.
    preview.receive(jpegFrame(7.25, 10, 10), session.link.get(), true);
    ASSERT_TRUE(waitUntil([this] { return !preview.frame().isNull(); }));
    preview.markDirectStreamActive(QSize(5, 5));

    preview.reset();
    EXPECT_FALSE(preview.visible());
    EXPECT_TRUE(preview.frame().isNull());
    EXPECT_EQ(preview.size(), std::nullopt);
    EXPECT_FALSE(preview.hasDirectStream());
    EXPECT_FALSE(preview.waiting());
    EXPECT_EQ(preview.frameTime(), 7.25);
    EXPECT_TRUE(preview.snapshotCurrentFrame);
    EXPECT_TRUE(preview.currentFrameTimeProvider);
    EXPECT_GE(renderer->removingFlushes, 1);

    // The request that was outstanding is forgotten: the next replenish asks again.
    const int before = requestsSeen();
    // Reset hid the model, and a hidden model requests nothing, so it has to be shown again before
    // replenish can prove the point.
    preview.setVisible(true);
    preview.replenish(session.link.get());
    EXPECT_EQ(requestsSeen(), before + 1);
}

}  // namespace
}  // namespace glimmet
