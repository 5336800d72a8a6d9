/*
 * Pins down the island shell's motion without a window: first the arithmetic of a single spring,
 * then how the springs for size, bars and opacity act together. Stage plays the surroundings: its
 * callbacks record bar heights, frame starts and stops and the last frame, and tell the springs
 * whether the shell is visible. A typical test sets a first target, which lands at once, then
 * changes something and feeds rising time stamps to tick(). Others set springs by hand and call
 * apply() to look at one frozen frame.
 */
#include "shell/IslandShellSprings.h"

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// A shell on a 1000 × 800 stage that records what it was asked to do.
struct Stage {
    // The callbacks capture `this`, so a Stage has to stay where it was built; a copy's springs
    // would go on writing to the first one.
    explicit Stage(bool reduceMotion = false, QSizeF initial = {600, 400})
        : springs(initial, 26, reduceMotion,
                  {[this](double h, double d) {
                       bars.push_back({h, d});
                   },
                   [this] { ++starts; }, [this] { ++stops; }, [this] { return visible; },
                   [this](const IslandShellFrame& f) {
                       last = f;
                       ++applies;
                   }}) {
        // Shell positions are worked out from this size, so it is set before a target is. In the
        // constructor's body the members the callbacks write to are built as well, although they
        // are declared after `springs`.
        springs.setStageSize({1000, 800});
    }

    // Beats 60 Hz frames while the springs want them, at most `frames`.
    int run(int frames = 600) {
        int n = 0;
        // The cap keeps springs that fail to settle from hanging the test; 600 frames are ten
        // seconds.
        while (springs.animating() && n < frames) {
            now += 1.0 / 60;
            springs.tick(now);
            ++n;
        }
        return n;
    }

    IslandShellSprings springs;
    std::vector<std::pair<double, double>> bars;
    int starts = 0;
    int stops = 0;
    int applies = 0;
    bool visible = true;
    double now = 10;
    IslandShellFrame last;
};

IslandLayout layout(double w, double h, double r = 26, double inset = 0, double header = 58, double dock = 0) {
    return IslandLayout{QSizeF(w, h), r, inset, header, dock};
}

}  // namespace

TEST(IslandSpring, SettlesOnlyWhenCloseAndSlow) {
    struct Case {
        const char* what;
        double distanceAfter;
        double velocity;
        bool moves;
    };
    const Case cases[] = {
        {"0.1 away at 0.5", 0.1, 0.5, false},
        {"0.2 away at 0.5", 0.2, 0.5, true},
        {"0.1 away at 0.6", 0.1, 0.6, true},
        {"0.1 away at -0.59", 0.1, -0.59, false},
    };
    // Without stiffness and damping the velocity is kept and the value moves by velocity × dt.
    const double dt = 0.04;
    for (const Case& c : cases) {
        // Starts short of the target by the wanted distance plus one step's travel, so the step
        // ends where the case says. For 0.1 away at 0.5 it starts at 99.88, moves 0.5 × 0.04 =
        // 0.02 and ends at 99.9.
        IslandSpring spring{100 - c.distanceAfter - c.velocity * dt, 100, c.velocity};
        // step() returns true while the spring still moves. The cases place the distance limit
        // between 0.1 and 0.2 and the speed limit between 0.59 and 0.6, whatever the direction.
        EXPECT_EQ(spring.step(dt, 0, 0), c.moves) << c.what;
        if (!c.moves) {
            // Settling puts the spring exactly on its target and clears the velocity, so no
            // remainder is left over.
            EXPECT_EQ(spring, IslandSpring::resting(100)) << c.what;
        }
    }
}

TEST(IslandSpring, StepsFourSemiImplicitEulerSubsteps) {
    IslandSpring spring{0, 10, 0};
    spring.step(0.04, 360, 33);
    double value = 0, velocity = 0;
    for (int i = 0; i < 4; ++i) {
        // The velocity is updated first and the value then uses the new one. The first substep
        // gives velocity 36 and value 0.36; with the old velocity the value would still be 0.
        velocity += ((10 - value) * 360 - 33 * velocity) * 0.01;
        value += 0.01 * velocity;
    }
    EXPECT_DOUBLE_EQ(spring.value, value);
    EXPECT_DOUBLE_EQ(spring.velocity, velocity);
}

TEST(IslandShellSprings, ClampsSizeAndRadius) {
    struct Case {
        IslandLayout layout;
        QRectF shell;
        double radius;
    };
    // The shell is centred across the stage and rests 32 plus the inset above its bottom. Sizes
    // are rounded to whole points and raised to at least 120 × 44. The radius is kept between 0
    // and, here, half the height: 90 becomes 50 for a shell 100 high.
    const Case cases[] = {
        {layout(80, 20, 10), QRectF(440, 800 - 32 - 44, 120, 44), 10},
        {layout(300.5, 100.4, 90), QRectF(349.5, 800 - 32 - 100, 301, 100), 50},
        {layout(300, 100, -4), QRectF(350, 800 - 32 - 100, 300, 100), 0},
        {layout(300, 100, 10, 20), QRectF(350, 800 - 52 - 100, 300, 100), 10},
    };
    for (const Case& c : cases) {
        Stage stage;
        stage.springs.setTarget(c.layout, true);
        EXPECT_EQ(stage.last.shell, c.shell);
        EXPECT_EQ(stage.last.cornerRadius, c.radius);
        EXPECT_EQ(stage.starts, 0);
    }
}

TEST(IslandShellSprings, SnapsWhenFirstSetHiddenOrWithReducedMotion) {
    Stage first;
    // Animation is asked for, yet the first target lands at once: there is no earlier size to move
    // from.
    first.springs.setTarget(layout(500, 300), true);
    EXPECT_FALSE(first.springs.animating());
    EXPECT_EQ(first.last.shell.size(), QSizeF(500, 300));

    Stage hidden;
    hidden.springs.setTarget(layout(500, 300), true);
    hidden.springs.setTarget(layout(400, 200), false);
    EXPECT_FALSE(hidden.springs.animating());
    EXPECT_EQ(hidden.last.shell.size(), QSizeF(400, 200));

    Stage reduced(true);
    reduced.springs.setTarget(layout(500, 300), true);
    reduced.springs.setTarget(layout(400, 200, 26, 0, 70, 30), true);
    EXPECT_FALSE(reduced.springs.animating());
    EXPECT_EQ(reduced.last.shell.size(), QSizeF(400, 200));
    EXPECT_EQ(reduced.bars.back(), std::make_pair(70.0, 30.0));
    // A change that lands at once needs no frames, so the frame source is never started.
    EXPECT_EQ(reduced.starts, 0);
}

TEST(IslandShellSprings, AnimatesOnlyRealChanges) {
    struct Case {
        const char* what;
        IslandLayout next;
        bool animates;
    };
    // Sizes are compared after rounding: 500.4 becomes 500 and nothing moves, while 300.9 becomes
    // 301. Radius and inset may differ by 0.5 without setting anything in motion. The bars have no
    // such slack, so 0.01 is enough.
    const Case cases[] = {
        {"0.4 wider", layout(500.4, 300), false},
        {"0.4 taller after rounding", layout(500, 300.9), true},
        {"radius 0.5 more", layout(500, 300, 26.5), false},
        {"radius 0.6 more", layout(500, 300, 26.6), true},
        {"inset 0.5 more", layout(500, 300, 26, 0.5), false},
        {"header a hair higher", layout(500, 300, 26, 0, 58.01), true},
        {"dock a hair higher", layout(500, 300, 26, 0, 58, 0.01), true},
        {"same", layout(500, 300), false},
    };
    for (const Case& c : cases) {
        Stage stage;
        stage.springs.setTarget(layout(500, 300), true);
        stage.springs.setTarget(c.next, true);
        EXPECT_EQ(stage.springs.animating(), c.animates) << c.what;
    }
}

TEST(IslandShellSprings, SpringsToANewSizeAndStopsTheFramesWhenSettled) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), true);
    stage.springs.setTarget(layout(700, 420, 30, 10, 64, 90), true);
    EXPECT_EQ(stage.starts, 1);
    stage.now += 1.0 / 60;
    stage.springs.tick(stage.now);
    EXPECT_GT(stage.last.shell.width(), 500);
    EXPECT_LT(stage.last.shell.width(), 700);
    const int frames = stage.run();
    EXPECT_GT(frames, 5);
    EXPECT_FALSE(stage.springs.animating());
    EXPECT_EQ(stage.stops, 1);
    // Centred, x is (1000 − 700) / 2 = 150. The inset of 10 widens the bottom gap from 32 to 42,
    // which puts the top at 338.
    EXPECT_EQ(stage.last.shell, QRectF(150, 800 - 42 - 420, 700, 420));
    EXPECT_EQ(stage.last.cornerRadius, 30);
    EXPECT_EQ(stage.bars.back(), std::make_pair(64.0, 90.0));
}

TEST(IslandShellSprings, FrameTimeIsClampedAndTheFirstFrameIsOneFrameLong) {
    auto widthAfter = [](std::vector<double> stamps, double frameDuration) {
        Stage stage;
        stage.springs.setTarget(layout(500, 300), true);
        stage.springs.setTarget(layout(700, 300), true);
        for (double t : stamps) stage.springs.tick(t, frameDuration);
        return stage.springs.width;
    };
    // Steps a bare spring over the same distance with stiffness 360 and damping 33. Exact equality
    // with the shell's width, velocity included, shows which time step each tick used.
    auto stepped = [](std::vector<double> dts) {
        IslandSpring spring{500, 700, 0};
        for (double dt : dts) spring.step(dt, 360, 33);
        return spring;
    };
    // The first tick has no earlier stamp to measure from, so it lasts one frame duration whatever
    // its stamp says. Later gaps are held between 1/240 and 1/30: 0.1 s is cut to 1/30 and 0.001 s
    // is raised to 1/240.
    EXPECT_EQ(widthAfter({5.0}, 1.0 / 120), stepped({1.0 / 120}));
    EXPECT_EQ(widthAfter({5.0, 5.1}, 1.0 / 60), stepped({1.0 / 60, 1.0 / 30}));
    EXPECT_EQ(widthAfter({5.0, 5.001}, 1.0 / 60), stepped({1.0 / 60, 1.0 / 240}));
}

TEST(IslandShellSprings, ReportsTheBarsAfterTheirOwnSteps) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), true);
    // Forgets what the first target reported, so the count below covers just the animated change
    // and its single tick.
    stage.bars.clear();
    stage.springs.setTarget(layout(500, 300, 26, 0, 80, 40), true);
    stage.now += 1.0 / 60;
    stage.springs.tick(stage.now);
    ASSERT_EQ(stage.bars.size(), 1u);
    EXPECT_EQ(stage.bars[0].first, stage.springs.header.value);
    EXPECT_EQ(stage.bars[0].second, stage.springs.dock.value);
    EXPECT_GT(stage.bars[0].first, 58);
}

TEST(IslandShellSprings, EntranceStartsSmallerLowerAndInvisible) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    stage.springs.present();
    // The entrance starts 30 smaller in both directions and 14 away from its resting height on the
    // stage. The frame has opacity 0 before the first tick, so the full shell does not flash up.
    EXPECT_EQ(stage.springs.width, (IslandSpring{470, 500, 0}));
    EXPECT_EQ(stage.springs.height, (IslandSpring{270, 300, 0}));
    EXPECT_EQ(stage.springs.yOffset, (IslandSpring{-14, 0, 0}));
    EXPECT_EQ(stage.springs.alpha, (IslandSpring{0, 1, 0}));
    EXPECT_EQ(stage.last.opacity, 0);
    EXPECT_TRUE(stage.springs.animating());
    stage.run();
    EXPECT_EQ(stage.last.shell, QRectF(250, 800 - 32 - 300, 500, 300));
    EXPECT_EQ(stage.last.opacity, 1);

    Stage reduced(true);
    reduced.springs.setTarget(layout(500, 300), false);
    reduced.springs.present();
    EXPECT_FALSE(reduced.springs.animating());
    EXPECT_EQ(reduced.last.opacity, 1);
    EXPECT_EQ(reduced.last.shell.size(), QSizeF(500, 300));
}

TEST(IslandShellSprings, ExitEndsWhenFadedEvenWhileTheShapeStillMoves) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    int completions = 0;
    // Clearing `visible` plays the part of hiding the window. With the shell out of sight, the
    // springs can return to the full size without the jump being seen.
    stage.springs.dismiss([&] {
        ++completions;
        stage.visible = false;
    });
    EXPECT_TRUE(stage.springs.dismissing());
    EXPECT_EQ(stage.springs.width.target, 475);
    EXPECT_EQ(stage.springs.height.target, 276);
    double widthAtEnd = 0;
    while (stage.springs.animating()) {
        stage.now += 1.0 / 60;
        stage.springs.tick(stage.now);
        // Read only while the springs still run: the last tick already puts the width back to 500,
        // which would hide how far the exit had got.
        if (stage.springs.animating()) widthAtEnd = stage.springs.width.value;
    }
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(stage.springs.dismissing());
    // The width was still on its way when the shell had faded out.
    EXPECT_GT(widthAtEnd, 475.12);
    // Hidden, the shell is back at its full resting geometry.
    EXPECT_EQ(stage.springs.width, IslandSpring::resting(500));
    EXPECT_EQ(stage.springs.alpha, IslandSpring::resting(1));
    EXPECT_EQ(stage.last.shell, QRectF(250, 800 - 32 - 300, 500, 300));
}

TEST(IslandShellSprings, ExitKeepsItsTargetsAndUsesNewOnesAfterwards) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    stage.springs.dismiss([&] { stage.visible = false; });
    // A target set during an exit is remembered but not aimed at. The width keeps heading for 475,
    // and once the shell has faded out it rests at 600 × 200.
    stage.springs.setTarget(layout(600, 200), true);
    EXPECT_EQ(stage.springs.width.target, 475);
    stage.run();
    EXPECT_EQ(stage.springs.width, IslandSpring::resting(600));
    EXPECT_EQ(stage.springs.height, IslandSpring::resting(200));
}

TEST(IslandShellSprings, PresentingDuringAnExitTurnsItRound) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    bool completed = false;
    stage.springs.dismiss([&] { completed = true; });
    for (int i = 0; i < 4; ++i) {
        stage.now += 1.0 / 60;
        stage.springs.tick(stage.now);
    }
    // present() turns the springs round from where they are. Opacity keeps its value and velocity
    // and gets a new target, so the motion has no jump.
    const IslandSpring alphaThen = stage.springs.alpha;
    const IslandSpring widthThen = stage.springs.width;
    stage.springs.present();
    EXPECT_FALSE(stage.springs.dismissing());
    EXPECT_EQ(stage.springs.alpha.value, alphaThen.value);
    EXPECT_EQ(stage.springs.alpha.velocity, alphaThen.velocity);
    EXPECT_EQ(stage.springs.width.value, widthThen.value);
    EXPECT_EQ(stage.springs.alpha.target, 1);
    stage.run();
    // The exit did not finish, so its completion must not run; a caller that hides the window
    // there would lose a shell that was just asked back.
    EXPECT_FALSE(completed);
    EXPECT_EQ(stage.last.opacity, 1);
}

TEST(IslandShellSprings, ReducedMotionExitCompletesAtOnce) {
    Stage stage(true);
    stage.springs.setTarget(layout(500, 300), false);
    bool completed = false;
    stage.springs.dismiss([&] { completed = true; });
    // With reduced motion the completion runs inside dismiss(), before it returns and without a
    // tick.
    EXPECT_TRUE(completed);
    EXPECT_FALSE(stage.springs.dismissing());
    EXPECT_FALSE(stage.springs.animating());
}

TEST(IslandShellSprings, HitTestingCoversTheShellWithTwoPointsToSpare) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    // Shell: x 250…750, y 468…768.
    struct Case {
        QPointF point;
        bool hit;
    };
    // The area is the shell's plain rectangle grown by 2 on every side, x 248…752 and y 466…770.
    // Rounded corners are not cut out, so (751.9, 769.9) still hits.
    const Case cases[] = {
        {{500, 600}, true},  {{248.5, 600}, true},   {{247.5, 600}, false}, {{500, 466.5}, true},
        {{500, 465}, false}, {{751.9, 769.9}, true}, {{500, 780}, false},   {{10, 10}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(stage.springs.hitTest(c.point), c.hit) << c.point.x() << "," << c.point.y();

    // Opacity has to be above 0.05 for a hit. During an exit there is no hit at all, even at the
    // 0.06 that was enough a moment before.
    stage.springs.alpha = IslandSpring::resting(0.05);
    EXPECT_FALSE(stage.springs.hitTest({500, 600}));
    stage.springs.alpha = IslandSpring::resting(0.06);
    EXPECT_TRUE(stage.springs.hitTest({500, 600}));
    stage.springs.dismiss({});
    EXPECT_FALSE(stage.springs.hitTest({500, 600}));
}

TEST(IslandShellSprings, PillSnapshotOnlyForATallVisibleShellWithMotion) {
    struct Case {
        const char* what;
        bool reduce;
        bool visible;
        double height;
        bool allowed;
    };
    // The later cases change one thing each from the first, so every condition is shown to be
    // enough on its own to refuse the snapshot.
    const Case cases[] = {
        {"tall and visible", false, true, 300, true},
        {"pill high", false, true, 54, false},
        {"hidden", false, false, 300, false},
        {"reduced motion", true, true, 300, false},
    };
    for (const Case& c : cases) {
        Stage stage(c.reduce);
        stage.visible = c.visible;
        stage.springs.setTarget(layout(500, c.height), false);
        EXPECT_EQ(stage.springs.canPrepareForPill(), c.allowed) << c.what;
    }
}

TEST(IslandShellSprings, CrossFadesTheDepartingContentIntoThePill) {
    Stage stage;
    stage.springs.setTarget(layout(500, 354), false);
    // Begun while the shell still has its full size. Progress is then (height − 54) / (354 − 54),
    // from 1 at the snapshot's height down to 0 at the pill's.
    stage.springs.beginPillCrossFade({500, 354});
    stage.springs.setTarget(layout(300, 54, 27), true);
    stage.springs.apply();
    // Full height: the snapshot is fully there and the new content hidden.
    ASSERT_TRUE(stage.last.departing);
    EXPECT_EQ(stage.last.departing->opacity, 1);
    EXPECT_EQ(stage.last.contentOpacity, 0);

    // Height 204 of 54…354: progress 0.5.
    stage.springs.height = IslandSpring::resting(204);
    stage.springs.width = IslandSpring::resting(400);
    stage.springs.apply();
    ASSERT_TRUE(stage.last.departing);
    // The 0.45 is what progress 0.5 has left above 0.05, where the snapshot goes; the opacity is
    // about 0.73. The scale takes the smaller ratio, 0.576 by height against 0.8 by width, so the
    // snapshot fits inside the shell both ways.
    EXPECT_DOUBLE_EQ(stage.last.departing->opacity, 0.45 / 0.62);
    EXPECT_DOUBLE_EQ(stage.last.departing->scale, std::min(400.0 / 500, 204.0 / 354));
    // 1 − 2.8 × 0.5 is below zero and is held at 0.
    EXPECT_EQ(stage.last.contentOpacity, 0);

    // Progress 0.3: the new content fades in.
    stage.springs.height = IslandSpring::resting(144);
    stage.springs.apply();
    // Height 144 gives 90 / 300 = 0.3, and so an opacity of 0.16.
    EXPECT_NEAR(stage.last.contentOpacity, 1 - 2.8 * 0.3, 1e-9);

    // At progress 0.05 the snapshot goes for good.
    stage.springs.height = IslandSpring::resting(69);
    stage.springs.apply();
    EXPECT_FALSE(stage.last.departing);
    // The fade's formula would give 0.86 here; once the snapshot is dropped, the content is shown
    // in full instead.
    EXPECT_EQ(stage.last.contentOpacity, 1);
    stage.springs.height = IslandSpring::resting(354);
    stage.springs.apply();
    EXPECT_FALSE(stage.last.departing);
}

TEST(IslandShellSprings, ASnapshotNoTallerThanTheTargetShowsTheContentAgain) {
    Stage stage;
    stage.springs.setTarget(layout(500, 300), false);
    // Equal heights leave a range of 300 − 300 = 0 to measure progress over, so there can be no
    // cross-fade and the snapshot is dropped.
    stage.springs.beginPillCrossFade({500, 300});
    stage.springs.apply();
    EXPECT_FALSE(stage.last.departing);
    EXPECT_EQ(stage.last.contentOpacity, 1);
}

TEST(IslandShellSprings, AnExitDropsTheSnapshot) {
    Stage stage;
    stage.springs.setTarget(layout(500, 354), false);
    stage.springs.beginPillCrossFade({500, 354});
    stage.springs.setTarget(layout(300, 54), true);
    stage.springs.apply();
    ASSERT_TRUE(stage.last.departing);
    stage.springs.dismiss({});
    stage.now += 1.0 / 60;
    stage.springs.tick(stage.now);
    EXPECT_FALSE(stage.last.departing);
    // At full height the cross-fade had the content at 0. Without this return to 1 the shell would
    // fade out empty.
    EXPECT_EQ(stage.last.contentOpacity, 1);
}
