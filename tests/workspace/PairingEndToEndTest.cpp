/*
 * Runs pairing and a first screenshot through a real receiver on the loopback interface, with a
 * simulated companion at the other end. The invitation travels as a picture: it is grabbed from
 * the display, decoded by zbarimg and parsed, and the peer connects with the port and code found
 * there. Only when the link reports ready is the screenshot key pressed, and the image the peer
 * returns is then followed to the shelf's folder and the editor.
 */
#include "workspace/Workspace.h"

#include "companion/CompanionPeer.h"
#include "devices/wireless/Receiver.h"
#include "kit/KitFont.h"
#include "shell/X11WorkspaceHarness.h"
#include "store/ThoughtShelf.h"
#include "studio/ReceiverLink.h"
#include "support/MemoryKeychain.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace glimmet;
using glimmet::testing::CompanionPeer;

namespace {

// What zbarimg reads in the picture, without its trailing newline; nothing when it finds no code.
std::optional<QByteArray> scan(const QString& png) {
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // The exit status is checked too, because an exit code means nothing after a crash.
    if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0)
        return std::nullopt;
    QByteArray out = zbar.readAllStandardOutput();
    if (out.endsWith('\n')) out.chop(1);
    return out;
}

// Hands ownership to the caller and leaves a plain pointer to the same object in link, so the test
// can still query the receiver once the harness owns it. That pointer must not be used after the
// harness is destroyed.
std::unique_ptr<WirelessLink> loopbackReceiver(std::shared_ptr<MemoryKeychain> keychain, ReceiverLink*& link) {
    auto receiver = std::make_unique<Receiver>(std::move(keychain));
    receiver->setListenAddress(QHostAddress::LocalHost);
    auto owned = std::make_unique<ReceiverLink>(std::move(receiver));
    link = owned.get();
    return owned;
}

class PairingEndToEnd : public ::testing::Test {
protected:
    // The link is ended while the harness and the peer are still alive, and the event loop gets 50
    // ms to work off what that sets going.
    void TearDown() override {
        if (link) link->end();
        spinFor(50);
    }

    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    // Must be declared before the harness: members are initialised in order, and the harness's
    // initialiser writes this pointer. Placed after it, the null here would overwrite the result.
    ReceiverLink* link = nullptr;
    X11StudioHarness h{loopbackReceiver(keychain, link)};
    CompanionPeer peer;
};

}  // namespace

// The island as it comes up: the pairing code read off the real display pairs the companion, the
// Mac asks it to remember the pairing, and a screenshot it sends opens in the editor from the
// Captures folder.
TEST_F(PairingEndToEnd, TheCodeOnTheScreenPairsTheCompanionAndItsScreenshotOpensInTheEditor) {
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) GTEST_SKIP() << "zbarimg missing";
    ASSERT_TRUE(KitFont::ensureLoaded());
    Studio& s = *h.studio;
    QPointer<Workspace> workspace;
    useWorkspaceRoot(h, workspace);
    s.ensureIslandPanel();
    ASSERT_TRUE(h.shell->isVisible());
    ASSERT_TRUE(waitUntil([&] { return link->hasInvitation(); }, kDaemonWait));
    ASSERT_EQ(workspace->stageMode(), StageMode::connect);

    // The code as a camera would see it: the island's window on the screen, looked at closely.
    const QString shot = h.folder.file(QStringLiteral("screen.png"));
    std::optional<Invitation> seen;
    // Every attempt takes a fresh grab, so one made before the code is painted just leads to
    // another try. Doubling without smoothing keeps the edges of the code's squares sharp for the
    // reader.
    ASSERT_TRUE(waitUntil(
        [&] {
            QWidget* window = h.shell->window();
            const QImage grab = window->screen()->grabWindow(window->winId()).toImage();
            grab.scaled(grab.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(shot);
            if (const auto text = scan(shot)) seen = Invitation::fromJsonBytes(*text);
            return seen.has_value();
        },
        kDaemonWait));
    EXPECT_EQ(seen, link->invitation());

    // Port and code come from the scanned picture, but the address is replaced by the loopback one
    // the receiver listens on.
    peer.connectTo(QHostAddress::LocalHost, seen->port, seen->pairing.code);
    ASSERT_TRUE(waitUntil([&] { return !peer.remembered().isEmpty(); }, kDaemonWait)) << peer.failure().toStdString();
    const auto remembered = Pairing::fromJsonBytes(peer.remembered());
    ASSERT_TRUE(remembered);
    EXPECT_NE(remembered->code, seen->pairing.code) << "the session's own code, not the invitation's";
    ASSERT_TRUE(waitUntil([&] { return link->phase() == WirelessPhase::ready; }, kDaemonWait));

    QImage picture(390, 844, QImage::Format_RGB32);
    picture.fill(QColor(30, 140, 160));
    // The size is unlike a default, so finding 390 by 844 in the stored file shows that it is this
    // picture.
    peer.screenshotData = CompanionPeer::pngOf(picture);
    KeyPress press;
    press.keyCode = 1;
    press.characters = press.charactersIgnoringModifiers = "s";
    EXPECT_TRUE(s.key(press));
    ASSERT_TRUE(waitUntil([&] { return s.page() == Page::editor; }, kDaemonWait));
    const QFileInfo file(s.currentFile());
    EXPECT_EQ(file.absolutePath(), QFileInfo(s.shelf().root()).absoluteFilePath());
    EXPECT_EQ(file.suffix(), QStringLiteral("png"));
    EXPECT_EQ(QImageReader(file.absoluteFilePath()).size(), QSize(390, 844));
    EXPECT_EQ(workspace->stageMode(), StageMode::editor);
}
