/*
 * Checks the pairing screen from its rules up to its motion. The first tests cover the choice of
 * content, the making of the QR code and the tile that draws it; the later ones put the whole
 * stage in a scene and change the harness's phone or studio to see it follow. The code is made
 * asynchronously, so tests that look at a tile's image wait for generated first. Saved pictures
 * are decoded with zbarimg, which shows that the code survives drawing and composition.
 */
#include "workspace/IslandScene.h"
#include "workspace/PairingContent.h"
#include "workspace/PairingImage.h"
#include "workspace/PairingQrCode.h"
#include "workspace/PairingStage.h"

#include "kit/GlassActionButton.h"
#include "support/QtWait.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

QImage renderWidget(QWidget& widget) {
    widget.show();
    return test::renderOnTint(widget);
}

// What zbarimg reads in the picture, without its trailing newline; nothing when it finds no code.
std::optional<QByteArray> scan(const QString& png) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0) return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

// Only the name and the code vary between tests; nothing here connects to the address or port.
Invitation invitation(const QString& name, const QString& code) {
    return Invitation{{name, code}, QStringLiteral("fe80::1c2b:3aff:fe4d:5e6f%en0"), 50123};
}

}  // namespace

TEST(PairingContent, FirstRuleThatApplies) {
    using P = WirelessPhase;
    const std::optional<QString> boost = QStringLiteral("Ada’s iPhone");
    struct Case {
        const char* name;
        PairingInputs in;
        PairingContent out;
    };
    // Several cases supply inputs that a later rule would use, to show that an earlier one wins.
    // Idle with an invitation, a code to show and a boost device still gives plain idle, and
    // listening without an invitation gives waiting even though the code is asked for.
    const Case cases[] = {
        {"connected", {P::connected, true, true, false, boost}, {PairingKind::connected, true, false, std::nullopt}},
        {"connected over usb", {P::connected, false, false, true, boost}, {PairingKind::connected, false, false, {}}},
        {"idle with an invitation", {P::idle, true, true, false, boost}, {PairingKind::idle, false, false, {}}},
        {"listening without one", {P::listening, false, true, false, boost}, {PairingKind::waiting, false, false, {}}},
        {"listening", {P::listening, true, false, false, std::nullopt}, {PairingKind::invitation, false, false, {}}},
        {"code shown", {P::listening, true, true, false, std::nullopt}, {PairingKind::invitation, false, true, {}}},
        {"boost device",
         {P::ready, true, false, false, boost},
         {PairingKind::invitation, false, false, QStringLiteral("Ada’s iPhone · Press S for instant shot")}},
        {"boost hidden over usb", {P::listening, true, true, true, boost}, {PairingKind::invitation, false, true, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pairingContent::derive(c.in), c.out);
    }
}

TEST(PairingQrCode, RefusedMessagesGiveNothing) {
    EXPECT_FALSE(pairingQrCode({}));
    // Past the largest version at level M.
    EXPECT_FALSE(pairingQrCode(QByteArray(3000, 'x')));
    // A normal invitation shows that the refusals above come from the message and not from the
    // encoder.
    const auto small = pairingQrCode(invitation(QStringLiteral("Glimmet-7A2C"), QStringLiteral("K4QZ")).toJsonBytes());
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), small->height());
    // The smallest QR version is 21 modules wide, so a narrower image could not be a whole code.
    EXPECT_GE(small->width(), 21);
}

TEST(PairingImage, ZbarReadsTheInvitationBack) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) GTEST_SKIP() << "zbarimg missing";
    const Invitation invited = invitation(QStringLiteral("Glimmet-7A2C"), QStringLiteral("K4QZ"));
    PairingImage tile(invited);
    EXPECT_FALSE(tile.image());
    // Taken before the wait, this is the blank tile that the finished one is compared with.
    const QImage white = renderWidget(tile);
    ASSERT_TRUE(waitUntil([&] { return tile.generated(); }));
    ASSERT_TRUE(tile.image());
    const QImage drawn = renderWidget(tile);
    EXPECT_NE(drawn, white);
    // The comparison is byte for byte with the JSON, so a code that scans but carries altered text
    // fails too.
    EXPECT_EQ(scan(test::IslandScene::save(drawn, QStringLiteral("qr-tile"))), invited.toJsonBytes());
    // Before the code arrives the tile is plain white: nothing to read.
    EXPECT_FALSE(scan(test::IslandScene::save(white, QStringLiteral("qr-tile-white"))));
}

TEST(PairingImage, RefusedInvitationStaysWhite) {
    ASSERT_TRUE(KitFont::ensureLoaded());
    // The 4000-character code makes the JSON longer than any QR code at this level can hold.
    PairingImage tile(invitation(QStringLiteral("Glimmet-7A2C"), QString(4000, u'Z')));
    const QImage before = renderWidget(tile);
    // The flag says the attempt has ended, not that it succeeded: it turns true here with no
    // image. Code that waits for it must still check the image.
    ASSERT_TRUE(waitUntil([&] { return tile.generated(); }));
    EXPECT_FALSE(tile.image());
    EXPECT_EQ(renderWidget(tile), before);
}

TEST(PairingStage, TileFollowsThePairingName) {
    test::IslandScene scene;
    StudioHarness& h = scene.h;
    auto* stage = scene.find<PairingStage>();
    ASSERT_TRUE(stage);
    EXPECT_EQ(stage->content().kind, PairingKind::idle);
    EXPECT_FALSE(stage->tile());

    h.phone->listen();
    ASSERT_EQ(stage->content().kind, PairingKind::invitation);
    // The pointer is kept because the identity of the tile is what this test compares: a rebuilt
    // tile would lose its finished image and flash white.
    PairingImage* first = stage->tile();
    ASSERT_TRUE(first);
    scene.render();
    ASSERT_TRUE(waitUntil([&] { return first->generated(); }));
    ASSERT_TRUE(first->image());

    // The same name keeps its tile and image through other changes.
    h.studio->setRevealCode(true);
    h.phone->become(WirelessPhase::listening, QStringLiteral("Waiting for iPhone…"));
    EXPECT_EQ(stage->tile(), first);
    EXPECT_TRUE(stage->content().codeRow);

    // A new name gets a new tile, white until its own code is made.
    QPointer<PairingImage> old = first;
    // The offer is replaced before the phase is announced again, so that the stage finds the new
    // name when it reacts.
    h.phone->offered = invitation(QStringLiteral("Glimmet-Q9RT"), QStringLiteral("M3XH"));
    h.phone->become(WirelessPhase::listening);
    PairingImage* second = stage->tile();
    ASSERT_TRUE(second);
    EXPECT_NE(second, old.data());
    EXPECT_EQ(second->invitation(), *h.phone->offered);
    EXPECT_FALSE(second->image());
    // A deferred deletion is normally carried out by a running event loop, so it is flushed by
    // hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST(PairingStage, ButtonsRunTheirOperations) {
    test::IslandScene scene;
    StudioHarness& h = scene.h;
    auto* stage = scene.find<PairingStage>();
    ASSERT_TRUE(stage);
    // Looks the button up anew each time, since a change of phase may replace it and leave a
    // stored pointer dangling.
    const auto button = [&] { return stage->column()->findChild<GlassActionButton*>(); };

    ASSERT_TRUE(button());
    EXPECT_EQ(button()->title(), pairingContent::kReconnect);
    // Earlier calls are dropped so that "listen" can only come from the click.
    h.phone->calls.clear();
    button()->click();
    EXPECT_TRUE(h.phone->calls.contains("listen"));

    h.phone->become(WirelessPhase::connected, QStringLiteral("iPhone connected."));
    ASSERT_TRUE(button());
    EXPECT_EQ(button()->title(), pairingContent::kShowQR);
    EXPECT_EQ(button()->keycap(), QStringLiteral("P"));
    button()->click();
    EXPECT_TRUE(h.phone->calls.contains("showQR"));
}

// Each case gets its own scene, so nothing is carried over from the previous phase. Where a tile
// is on show, the finished picture of the whole stage has to scan as the offered invitation, not
// just the tile by itself.
TEST(PairingStage, OnePicturePerPhase) {
    struct Case {
        const char* name;
        std::function<void(StudioHarness&)> arrange;
    };
    const Case cases[] = {
        {"pairing-idle",
         [](StudioHarness& h) { h.phone->become(WirelessPhase::idle, QStringLiteral("Session ended.")); }},
        {"pairing-waiting",
         [](StudioHarness& h) {
             h.phone->listen();
             // Listening brings an invitation with it, so it has to be taken away and the phase
             // announced again to reach the waiting state.
             h.phone->offered.reset();
             h.phone->become(WirelessPhase::listening, QStringLiteral("Starting…"));
         }},
        {"pairing-qr", [](StudioHarness& h) { h.phone->listen(); }},
        {"pairing-code",
         [](StudioHarness& h) {
             h.phone->listen();
             h.studio->setRevealCode(true);
         }},
        {"pairing-connected",
         [](StudioHarness& h) { h.phone->become(WirelessPhase::connected, QStringLiteral("iPhone connected.")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::IslandScene scene;
        c.arrange(scene.h);
        ASSERT_EQ(scene.workspace->stageMode(), StageMode::connect);
        auto* stage = scene.find<PairingStage>();
        ASSERT_TRUE(stage);
        // Rendered once before the wait and again afterwards, so that the saved picture holds the
        // finished code.
        scene.render();
        if (stage->tile()) {
            ASSERT_TRUE(waitUntil([&] { return stage->tile()->generated(); }));
        }
        const QString png = test::IslandScene::save(scene.render(), QLatin1String(c.name));
        if (stage->tile()) {
            EXPECT_EQ(scan(png), scene.h.phone->offered->toJsonBytes());
        }
    }
}

// A change of phase or of the manual code moves the stage on the island's spring: parts that come and go run
// their transitions, parts that stay travel to their new places. With reduced motion all of it lands at once.
TEST(PairingStage, ChangesMoveOnTheIslandSpring) {
    using Arrange = std::function<void(StudioHarness&)>;
    const Arrange waiting = [](StudioHarness& h) {
        h.phone->listen();
        h.phone->offered.reset();
        h.phone->become(WirelessPhase::listening, QStringLiteral("Starting…"));
    };
    const Arrange listening = [](StudioHarness& h) { h.phone->listen(); };
    const Arrange codeShown = [](StudioHarness& h) {
        h.phone->listen();
        h.studio->setRevealCode(true);
    };
    struct Case {
        const char* name;
        Arrange before;
        Arrange change;
        QString arriving;  // a part that comes, or empty
        QString leaving;   // a part that goes, or empty
        QString moving;    // a part that stays and travels, or empty
        Animation drives;  // what carries the part that comes, or else the one that goes
    };
    // The part's name contains the invitation's name, so the same invitation keeps the same part
    // while a new one counts as an arrival.
    const QString tile = QStringLiteral("invitation.tile.Glimmet-7A2C");
    // Each case names what comes, goes and stays. For the code row, arriving makes the tile travel
    // on the island spring, while leaving fades the row itself with a short ease-out of 0.09 s and
    // the tile still travels.
    const Case cases[] = {
        {"pairing-invitation-published",
         waiting,
         [](StudioHarness& h) {
             h.phone->offered = invitation(QStringLiteral("Glimmet-7A2C"), QStringLiteral("K4QZ"));
             h.phone->become(WirelessPhase::listening, QStringLiteral("Waiting for iPhone…"));
         },
         tile,
         QStringLiteral("waiting.spinner"),
         {},
         Animation::island()},
        {"pairing-code-arriving",
         listening,
         [](StudioHarness& h) { h.studio->setRevealCode(true); },
         QStringLiteral("invitation.code"),
         {},
         tile,
         Animation::island()},
        {"pairing-code-leaving",
         codeShown,
         [](StudioHarness& h) { h.studio->setRevealCode(false); },
         {},
         QStringLiteral("invitation.code"),
         tile,
         Animation::easeOut(0.09)},
        {"pairing-phone-connecting",
         listening,
         [](StudioHarness& h) { h.phone->become(WirelessPhase::connected, QStringLiteral("iPhone connected.")); },
         QStringLiteral("connected.button"),
         tile,
         {},
         Animation::island()},
    };
    for (const bool reduce : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (reduce ? ", reduced motion" : ""));
            test::IslandScene scene(reduce);
            auto* stage = scene.find<PairingStage>();
            ASSERT_TRUE(stage);
            c.before(scene.h);
            scene.render();
            // Two seconds let the opening movement and the state set by before come to rest, so
            // that only the tested change is in motion.
            scene.animator.run(2);
            if (stage->tile()) {
                ASSERT_TRUE(waitUntil([&] { return stage->tile()->generated(); }));
            }
            // The change is passed as a function so that it happens inside the helper, once the
            // scene is at rest and the tile is ready.
            test::followJourney(
                scene, *stage->stack(), {c.arriving, c.leaving, c.moving, c.drives}, [&] { c.change(scene.h); },
                QLatin1String(c.name));
        }
    }
}

// The code asked for again while it is still leaving: a fresh row comes in beside the leaving one, and once the
// stage is still only the fresh one is left, in its place.
TEST(PairingStage, ACodeRowAskedForAgainWhileLeaving) {
    test::IslandScene scene(false);
    scene.h.phone->listen();
    scene.render();
    scene.animator.run(2);
    auto* stage = scene.find<PairingStage>();
    ASSERT_TRUE(stage);
    SpringStack* stack = stage->stack();
    const QString code = QStringLiteral("invitation.code");
    Studio& studio = scene.studio();

    studio.setRevealCode(true);
    // Two frames at 60 per second, about 33 ms: the row has begun to arrive but is not fully
    // there.
    scene.animator.run(2 / 60.0);
    studio.setRevealCode(false);
    // One frame, about 17 ms, is well short of the 0.09 s a leaving row takes, so the row is still
    // on the stack when it is asked for again.
    scene.animator.run(1 / 60.0);
    ASSERT_TRUE(stack->standing(code) && stack->standing(code)->leaving);
    studio.setRevealCode(true);
    const auto fresh = stack->standing(code);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->leaving);
    // A presence below one shows that the new row runs its own arrival instead of appearing
    // complete.
    EXPECT_LT(fresh->presence, 1);

    scene.animator.run(2);
    EXPECT_FALSE(stack->isAnimating());
    ASSERT_TRUE(stack->widget(code));
    EXPECT_TRUE(stack->widget(code)->isVisible());
    // The widget has to sit exactly where the stack has placed the part, with no offset left from
    // the movement.
    EXPECT_EQ(stack->widget(code)->geometry(), stack->standing(code)->rect);
    // The tile, the scan line, the status and the code row: nothing left over from the rows that went.
    EXPECT_EQ(stack->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 4);
}
