/*
 * Drives InkInput, a widget that turns mouse events into marks in an Ink, with synthetic events
 * and a frame clock stepped by hand. Layer ties ink, widget and clock together and logs the
 * widget's signals. The first tests cover how presses become taps or strokes, how long a tap's
 * bloom and expiry tokens last, when frames run and what hiding does to a drag. The later ones
 * render the widget and compare it pixel by pixel with its overlay painted directly, to show that
 * reusing a picture of the settled marks changes nothing visible.
 */
#include "editing/InkInput.h"
#include "store/Ink.h"
#include "support/QtWait.h"
#include "support/SteppedAnimator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace glimmet;
using glimmet::test::SteppedAnimator;

namespace {

// A move has no button of its own and just reports the held ones, as Qt does for real mouse moves.
// sendEvent delivers at once, so the ink and the log are up to date when this returns.
void send(QWidget& widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

void press(QWidget& w, QPointF at) { send(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void move(QWidget& w, QPointF at) { send(w, QEvent::MouseMove, at, Qt::LeftButton); }
// Qt reports the buttons held after the event, so a release of the only button passes none.
void release(QWidget& w, QPointF at) { send(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }

// A layer of 1000 x 500 points on a stepped frame clock, with the calls it makes to its host recorded in order.
struct Layer {
    // Tests that give the ink a playhead pass false for `still`.
    explicit Layer(bool still = true) : ink(still) {
        input.resize(1000, 500);
        // Shown because a widget that was never visible gets no hide event, which the test of
        // hiding in mid-drag depends on.
        input.show();
        QObject::connect(&input, &InkInput::began,
                         [this] { calls.append(QStringLiteral("began with %1 marks").arg(ink.marks().size())); });
        QObject::connect(&input, &InkInput::changed, [this] {
            calls.append(QStringLiteral("changed, %1").arg(ink.activeMarkIndex() ? "drawing" : "finished"));
        });
    }

    qsizetype samples(qsizetype mark = 0) const { return ink.marks().at(mark).samples.size(); }

    // The order matters: input is built from ink and from the animator of stepped, so both must
    // come first. Members are destroyed in reverse, so input also goes before what it points to.
    SteppedAnimator stepped;
    Ink ink;
    InkInput input{&ink, nullptr, stepped.animator()};
    QStringList calls;
};

TEST(InkInput, NormalisedLocations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QPointF location;
        QSizeF size;
        QPointF expected;
    };
    // 250 of 1000 gives 0.25 and 100 of 500 gives 0.2, and positions outside the layer clamp to 0
    // or 1. With a width of 0, a positive x gives 1 while zero or a negative x gives 0. NaN gives
    // 0, so the result stays in range.
    const Case cases[] = {
        {{250, 100}, {1000, 500}, {0.25, 0.2}}, {{-5, -1}, {1000, 500}, {0, 0}}, {{1200, 900}, {1000, 500}, {1, 1}},
        {{5, 10}, {0, 50}, {1, 0.2}},           {{0, 10}, {0, 50}, {0, 0.2}},    {{-3, 10}, {0, 50}, {0, 0.2}},
        {{nan, 10}, {100, 50}, {0, 0.2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InkInput::normalizedLocation(c.location, c.size), c.expected)
            << c.location.x() << "," << c.location.y();
}

TEST(InkInput, AClickIsATapBetweenOneBeganAndOneChanged) {
    Layer layer;
    press(layer.input, {250, 100});
    release(layer.input, {250, 100});
    // began comes before the new mark is in the ink, hence 0 marks, so a host can still see the
    // state the mark is about to change. changed comes once no mark is active any more.
    EXPECT_EQ(layer.calls, QStringList({"began with 0 marks", "changed, finished"}));
    ASSERT_EQ(layer.ink.marks().size(), 1);
    EXPECT_EQ(layer.ink.marks()[0].samples[0].point, QPointF(0.25, 0.2));
    EXPECT_EQ(layer.ink.recentTapIndex(), 0);
    EXPECT_TRUE(layer.input.bloomToken());
    // Expiry belongs to narrating, where a tap ends on the ink's clock; a tap in this still ink
    // just blooms.
    EXPECT_FALSE(layer.input.tapExpiryToken());
}

TEST(InkInput, TheDragThreshold) {
    struct Case {
        const char* name;
        QList<QPointF> moves;
        qsizetype samples;
    };
    // What counts is the straight distance from the press, not the path travelled: the first case
    // moves about 7 points in total but is never more than 3.4 away, so it stays a tap with one
    // sample. In the second, the move to 101 adds nothing, 103.5 reaches 3.5 points and starts the
    // stroke, and 110 and 101 extend it: the press and three moves make 4 samples.
    const Case cases[] = {
        {"wandersBelowTheThreshold", {{102, 101}, {103.4, 100}, {101, 102}}, 1},
        // 3.5 points away, then back near the start: it stays a stroke and extends on every move.
        {"reachesItThenComesBack", {{101, 100}, {103.5, 100}, {110, 100}, {101, 100}}, 4},
        {"startsFast", {{140, 130}}, 2},
    };
    for (const Case& c : cases) {
        Layer layer;
        press(layer.input, {100, 100});
        for (QPointF p : c.moves) move(layer.input, p);
        // Released where the last move ended, which adds no further sample to a stroke.
        release(layer.input, c.moves.last());
        EXPECT_EQ(layer.samples(), c.samples) << c.name;
        EXPECT_EQ(bool(layer.input.bloomToken()), c.samples == 1) << c.name;
        // One began and one changed, however many moves lie between them.
        EXPECT_EQ(layer.calls.size(), 2) << c.name;
    }
}

TEST(InkInput, OnlyTheLatestTapEndsTheBloomAndForgetsTheTap) {
    Layer layer;
    press(layer.input, {100, 100});
    release(layer.input, {100, 100});
    // Kept to show below that each tap gets a token of its own, which is how a task left over from
    // an earlier tap can tell that it is out of date.
    const auto first = layer.input.bloomToken();
    EXPECT_TRUE(layer.stepped.clock()->isRunning());
    layer.stepped.run(0.1);
    press(layer.input, {300, 100});
    release(layer.input, {300, 100});
    EXPECT_NE(layer.input.bloomToken(), first);

    // 0.28 s after the first tap its task finds another token and changes nothing.
    layer.stepped.run(0.19);
    // 0.1 + 0.19 s is 0.29 s after the first tap but just 0.19 s after the second, so the second
    // bloom must still be running.
    EXPECT_TRUE(layer.input.bloomToken());
    EXPECT_EQ(layer.ink.recentTapIndex(), 1);
    EXPECT_TRUE(layer.stepped.clock()->isRunning());

    // 0.28 s after the second one.
    layer.stepped.run(0.1);
    // Now 0.29 s have passed since the second tap and its token is still the current one, so
    // token, index and time are all cleared and the clock stops.
    EXPECT_FALSE(layer.input.bloomToken());
    EXPECT_FALSE(layer.ink.recentTapIndex());
    EXPECT_FALSE(layer.ink.recentTapAt());
    EXPECT_FALSE(layer.stepped.clock()->isRunning());
    EXPECT_FALSE(layer.input.isAnimating());
}

TEST(InkInput, ABloomShowsOnTheFramesOfItsClock) {
    Layer layer;
    press(layer.input, {500, 250});
    release(layer.input, {500, 250});
    // Tap sizes are given for a layer 600 points wide, and this one is 1000 wide.
    const double scale = 1000.0 / 600;
    const auto radiusNow = [&] {
        // A new overlay is taken on each call because its `now` has to follow the stepped clock.
        const InkOverlay overlay = layer.input.overlay();
        return InkOverlay::tapRadius(std::max(overlay.now.secondsSince(*overlay.recentTapAt), 0.0), scale);
    };
    EXPECT_NEAR(radiusNow(), 3 * scale, 0.05);
    layer.stepped.run(0.11);
    // At 0.11 s the bloom has overshot its final radius of 19; by 0.22 s it has settled back to
    // it.
    EXPECT_GT(radiusNow(), 19 * scale);
    layer.stepped.run(0.11);
    EXPECT_NEAR(radiusNow(), 19 * scale, 0.05);
}

TEST(InkInput, FramesRunOnlyWhileSomethingMoves) {
    Layer layer(false);
    double playhead = 0;
    layer.ink.setPlayhead([&] { return playhead; });
    EXPECT_FALSE(layer.input.isAnimating());

    // Playback and narration are switched separately to show that neither is enough: frames need
    // narration together with an active mark, or with playback over existing marks.
    layer.input.setPlaybackActive(true);
    EXPECT_FALSE(layer.input.isAnimating()) << "playing without narration";
    layer.input.setNarrating(true);
    EXPECT_FALSE(layer.input.isAnimating()) << "narrating playback without marks";

    layer.input.setPlaybackActive(false);
    press(layer.input, {100, 100});
    EXPECT_TRUE(layer.input.isAnimating()) << "narrating with an active mark";
    // A move of 100 points makes this a stroke. A tap would keep frames coming after the release
    // until it had expired, and the next check would fail.
    move(layer.input, {200, 100});
    release(layer.input, {200, 100});
    EXPECT_FALSE(layer.input.isAnimating()) << "narrating, stopped, no active mark";

    layer.input.setPlaybackActive(true);
    EXPECT_TRUE(layer.input.isAnimating()) << "narrating playback with marks";
    layer.input.setNarrating(false);
    EXPECT_FALSE(layer.input.isAnimating());
    EXPECT_FALSE(layer.stepped.clock()->isRunning());
}

TEST(InkInput, WhileNarratingATapKeepsFramesComingUntilItHasGone) {
    Layer layer(false);
    // The ink's time follows the frame clock, so stepping the frames also brings the tap closer to
    // its end.
    layer.ink.setPlayhead([&] { return layer.stepped.clock()->now(); });
    layer.input.setNarrating(true);
    press(layer.input, {100, 100});
    release(layer.input, {100, 100});
    // One tap sets both tokens to the same value, but they are cleared at different times: the
    // bloom's first, the expiry's later.
    EXPECT_EQ(layer.input.tapExpiryToken(), layer.input.bloomToken());
    ASSERT_EQ(layer.ink.marks()[0].end, layer.stepped.clock()->now() + Ink::kTapSeconds);

    layer.stepped.run(0.3);
    EXPECT_FALSE(layer.input.bloomToken());
    EXPECT_TRUE(layer.input.tapExpiryToken());
    EXPECT_TRUE(layer.input.isAnimating());
    // 0.78 s after the tap it is no longer visible, yet frames still come, so that a frame without
    // it gets painted. At 0.88 s the expiry token is gone and the frames stop.
    layer.stepped.run(0.48);
    EXPECT_TRUE(layer.input.isAnimating());
    EXPECT_TRUE(layer.input.overlay().marks[0].visiblePoints(layer.input.overlay().time).isEmpty())
        << "the tap has ended on the ink's clock while frames still come";
    layer.stepped.run(0.1);
    EXPECT_FALSE(layer.input.tapExpiryToken());
    EXPECT_FALSE(layer.input.isAnimating());
}

TEST(InkInput, HiddenMidDragFinishesTheMark) {
    for (const bool playhead : {false, true}) {
        Layer layer(false);
        if (playhead) layer.ink.setPlayhead([] { return 2.0; });
        press(layer.input, {100, 100});
        move(layer.input, {200, 100});
        layer.input.hide();
        EXPECT_FALSE(layer.ink.activeMarkIndex());
        // With a playhead, hiding completes the drag and changed follows began. Without one the
        // mark still stops being active, but no changed is sent.
        EXPECT_EQ(layer.calls.size(), playhead ? 2 : 1) << playhead;
        // The rest of the drag no longer draws.
        move(layer.input, {300, 100});
        release(layer.input, {300, 100});
        // The press and the move before hiding; the move to 300 was ignored.
        EXPECT_EQ(layer.samples(), 2);
        EXPECT_EQ(layer.calls.size(), playhead ? 2 : 1) << playhead;
    }
}

}  // namespace

namespace {

// The layer painted as the screen paints it, and its overlay painted straight onto transparency.
QImage screenOf(InkInput& input) {
    QImage image(input.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the window background, so pixels without a mark stay
    // transparent and can be compared with directOf.
    input.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QImage directOf(const InkInput& input) {
    QImage image(input.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    input.overlay().paint(painter, input.size());
    return image;
}

// Equal up to the rounding of laying the settled marks on as one picture.
int largestDifference(const QImage& a, const QImage& b) {
    // Compares the four 8-bit channels of each pixel, alpha included. b is read within the bounds
    // of a, so both images must have the same size.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16, 24})
                largest = std::max(largest, std::abs(int((p[x] >> shift) & 0xff) - int((q[x] >> shift) & 0xff)));
    }
    return largest;
}

}  // namespace

// The marks that stay put are painted once and laid on as a picture; each change of what they show
// (a new mark, an undo, a clear, a timed ink's clock) must show up as if every mark were painted again.
TEST(InkInput, SettledMarksShowAsIfPaintedEveryFrame) {
    Layer timed(false);
    double clock = 1;
    timed.ink.setPlayhead([&clock] { return clock; });
    InkInput& input = timed.input;
    // The steps build on each other: each one changes the ink or the clock that the previous one
    // left behind, so they can't be reordered or run alone.
    const struct Step {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"empty", [] {}},
        {"a stroke drawn",
         [&] {
             press(input, {100, 100});
             // 15 moves, from x = 110 to 390. The stroke stays active after this step, so the
             // comparison also covers a mark still being drawn.
             for (int x = 110; x < 400; x += 20) move(input, {double(x), 100 + x / 4.0});
         }},
        {"the stroke finished",
         [&] {
             release(input, {400, 200});
         }},
        {"a tap",
         [&] {
             press(input, {700, 300});
             release(input, {700, 300});
         }},
        {"another stroke over both",
         [&] {
             // The clock moves before the press, so this stroke starts later than the marks made
             // at 1. Setting the clock to 0.5 further down therefore puts it before all of them.
             clock = 1.2;
             press(input, {650, 250});
             move(input, {750, 350});
             move(input, {800, 300});
         }},
        {"its end",
         [&] {
             release(input, {800, 300});
         }},
        {"the clock past the tap", [&] { clock = 2.5; }},
        {"the clock back", [&] { clock = 1.2; }},
        {"the clock before every mark", [&] { clock = 0.5; }},
        {"the clock at the marks again", [&] { clock = 1.2; }},
        {"an undo", [&] { timed.ink.undo(); }},
        {"a clear", [&] { timed.ink.clear(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // The clock is a plain variable that only the steps change, so both pictures show the same
        // moment.
        EXPECT_LE(largestDifference(screenOf(input), directOf(input)), 2);
    }
}

namespace {

// Taps on a grid of `columns`, shifted by `offset`, enough of them to be painted off the main thread.
QList<ClipTimeline::Mark> manyTaps(int columns, double offset) {
    QList<ClipTimeline::Mark> marks;
    // 300 more than kPaintInline, to be clearly past the number painted directly. With 47 columns
    // and an offset of 0.02, tap 50 is in column 3 of row 1, at x = 0.02 + 3 / 47 * 0.9 = 0.077
    // and y = 1 / 47 = 0.021. The second modulo wraps the rows, so y stays below 1 for any number
    // of taps.
    for (qsizetype i = 0; i < InkInput::kPaintInline + 300; ++i)
        marks.append(
            {{{{offset + double(i % columns) / columns * 0.9, double(i / columns % columns) / columns}, 0}}, {}});
    return marks;
}

bool isBlank(const QImage& image) {
    // One pixel that isn't fully transparent is enough, so even a faint mark counts as painted.
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(p[x]) != 0) return false;
    }
    return true;
}

}  // namespace

// Thousands of settled marks are painted on a pool thread: the paint that finds them returns without them,
// they show once painted, and a change meanwhile shows only what the ink holds by then.
TEST(InkInput, ManySettledMarksArePaintedOffTheMainThread) {
    struct Case {
        const char* name;
        bool changedWhilePainting;
    };
    const Case cases[] = {{"painted once", false}, {"other marks while painting", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layer layer;
        InkInput& input = layer.input;
        // setMarks replaces the whole list without any mouse events, so nothing here is active or
        // blooming.
        layer.ink.setMarks(manyTaps(47, 0.02));
        EXPECT_TRUE(isBlank(screenOf(input)));
        if (c.changedWhilePainting) {
            // Sent while the first set may still be in the works. The other column count and
            // offset put the taps elsewhere, so a picture of the first set can't pass for the
            // second.
            layer.ink.setMarks(manyTaps(53, 0.05));
            EXPECT_TRUE(isBlank(screenOf(input)));
        }
        // Each check renders the widget again, and that is how the finished picture is noticed. In
        // the second case the comparison below fails if the picture that turns up belongs to the
        // first set.
        ASSERT_TRUE(waitUntil([&] { return !isBlank(screenOf(input)); }, 60000));
        EXPECT_LE(largestDifference(screenOf(input), directOf(input)), 2);

        // A tap drawn then goes on over the picture at once.
        press(input, {500, 480});
        release(input, {500, 480});
        // A second is well past the end of the bloom, so the new tap has its resting size in both
        // pictures.
        layer.stepped.run(1);
        EXPECT_LE(largestDifference(screenOf(input), directOf(input)), 2);
    }
}
