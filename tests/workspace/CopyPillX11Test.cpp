/*
 * Runs the copy flow on a real X server, with xdotool moving the pointer and xclip acting as the
 * other app. The fixture delivers one screenshot from a fake phone and waits for the editor to
 * open it; each test then copies it through the footer's primary action and carries on from the
 * pill. Pointer and clipboard both go through the X server, so every step waits until the studio
 * has caught up before the next one starts.
 */
#include "IslandWorkspace.h"
#include "workspace/FooterRow.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/UnifiedPillBar.h"
#include "workspace/Workspace.h"

#include "kit/GlassIconButton.h"
#include "kit/KitFont.h"
#include "shell/X11StudioHarness.h"
#include "store/CaptureNames.h"
#include "store/ThoughtShelf.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// True only if the tool started, ended normally and returned 0, so a missing xdotool shows up as a
// failed assertion.
bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

// Aims at the centre of the widget where it is at this moment. A widget that is still moving may
// have left that point by the time the pointer arrives.
bool pointAt(const QWidget* widget) {
    const QPoint global = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool clickOn(const QWidget* widget) {
    return pointAt(widget) && xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// What another app pastes: xclip asks for the clipboard while our event loop serves it.
std::optional<QString> pasteElsewhere(const QString& target) {
    // Started without blocking. This process owns the clipboard, so a blocking call would leave
    // xclip waiting for an answer that could not be given.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-o", "-selection", "clipboard", "-t", target});
    if (!waitUntil([&] { return xclip.state() == QProcess::NotRunning; }, 20000)) {
        // A process that is still running must be ended and waited for before its QProcess goes
        // out of scope.
        xclip.kill();
        xclip.waitForFinished();
        return std::nullopt;
    }
    // The exit code means something only after a normal exit. Failure gives nullopt, which keeps
    // it apart from an empty clipboard text.
    if (xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) return std::nullopt;
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// The island with its real workspace on the private X server, the phone a stand-in that delivers one
// screenshot.
class CopyPillX11 : public ::testing::Test, protected X11StudioHarness {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once, and the test body does not run either.
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty()) GTEST_SKIP() << "xclip missing";
        ASSERT_TRUE(KitFont::ensureLoaded());
        showIslandWithCompanion(*this, workspace);
        ASSERT_TRUE(shell->isVisible());

        QImage shot(300, 640, QImage::Format_RGB32);
        shot.fill(QColor(40, 160, 90));
        // The encoded bytes stay in the fixture, so that a test can compare them with the file
        // that another app receives.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(shot.save(&buffer, "PNG"));
        dynamic_cast<FakeWirelessLink&>(studio->phone()).deliver(QStringLiteral("Screenshot 1.png"), png);
        // Nothing is clicked here: the delivered screenshot opens in the editor by itself, and the
        // workspace pointer has to be set by then.
        ASSERT_TRUE(waitUntil([&] { return studio->page() == Page::editor && workspace; }, 10000));
        ASSERT_EQ(workspace->stageMode(), StageMode::editor);
    }

    // Elements and widgets are matched by index. The loop stops at the shorter list, and the
    // result is null while the action has no widget yet.
    QWidget* primaryAction() const {
        FooterRow* footer = qobject_cast<SpringBottomBar*>(workspace->bottomBar())->footer();
        const auto& elements = footer->content().elements;
        for (int i = 0; i < elements.size() && i < footer->elementWidgets().size(); ++i)
            if (elements[i].kind == FooterElement::Kind::primaryAction) return footer->elementWidgets()[i];
        return nullptr;
    }

    // The pill comes and goes, so this is asked for at each use and can be null.
    UnifiedPillBar* pill() const { return qobject_cast<UnifiedPillBar*>(workspace->pill()); }

    // The primary action clicked with the real pointer once the island stands still; the pointer then goes
    // straight onto the pill as it comes, which holds it open however slow the machine.
    void copyWithThePrimaryAction() {
        ASSERT_TRUE(waitUntil([&] { return settled() && primaryAction() && primaryAction()->isVisible(); }, 10000));
        ASSERT_TRUE(clickOn(primaryAction()));
        ASSERT_TRUE(waitUntil([&] { return studio->page() == Page::pill; }, 10000));
        ASSERT_TRUE(waitUntil(
            [&] {
                // Sent again on each poll, because the pill moves while it opens and a single move
                // could miss it.
                if (pill() && pill()->isVisible()) pointAt(pill()->mainArea());
                return studio->pillHovered();
            },
            10000));
        ASSERT_TRUE(waitUntil([&] { return settled(); }, 10000));
        // The pill may have slid out from under the pointer while it settled, so the pointer is
        // placed again and the hover awaited once more.
        ASSERT_TRUE(pointAt(pill()->mainArea()));
        ASSERT_TRUE(waitUntil([&] { return studio->pillHovered(); }, 10000));
    }

    QPointer<Workspace> workspace;
    QByteArray png;
};

}  // namespace

// Copy, then paste elsewhere: the primary action copies the open screenshot, the pill says so, another
// app reads the export copy off the real clipboard, and a click on the pill opens the capture again.
TEST_F(CopyPillX11, ThePrimaryActionCopiesAnotherAppPastesAndThePillReopensTheCapture) {
    // Remembered before the copy, to check later that the pill leads back to this same thought.
    const QUuid id = studio->selected();
    copyWithThePrimaryAction();
    EXPECT_EQ(pill()->texts(), (PillTexts{"Copied · Ctrl+V", "Drag into any app or paste"}));
    EXPECT_EQ(studio->shelf().item(id)->bucket, ThoughtBucket::shared);
    QWidget* window = shell->window();
    QDir().mkpath(QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render"));
    window->screen()
        ->grabWindow(window->winId())
        .save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/workspace/render/copied-pill.png"));

    const auto uris = pasteElsewhere(QStringLiteral("text/uri-list"));
    ASSERT_TRUE(uris) << "the clipboard answers while the app runs";
    // A URI list ends its lines with CR LF; skipping empty parts drops the piece after the last
    // one, so a single file gives one line.
    const QStringList lines = uris->split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << uris->toStdString();
    const QFileInfo copy(QUrl(lines.first()).toLocalFile());
    ASSERT_TRUE(copy.isFile()) << lines.first().toStdString();
    // The first absolutePath() gives the folder that holds the copy, the second gives that
    // folder's parent. The copy therefore lies exactly one folder below the shared one.
    EXPECT_EQ(QFileInfo(copy.absolutePath()).absolutePath(),
              QDir(studio->shelf().root()).filePath(QString::fromLatin1(captureNames::kSharedFolder)))
        << "in the thought's own folder under Shared";
    QFile bytes(copy.absoluteFilePath());
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    // Compares every byte, so even a lossless re-encoding of the picture would fail.
    EXPECT_EQ(bytes.readAll(), png) << "a plain screenshot goes out as it came";

    ASSERT_TRUE(clickOn(pill()->mainArea()));
    ASSERT_TRUE(waitUntil([&] { return studio->page() == Page::editor; }, 10000));
    EXPECT_EQ(studio->selected(), id);
    EXPECT_TRUE(shell->isVisible());
    // The page changes in the studio and the workspace follows with its stage, so the stage gets a
    // wait of its own.
    ASSERT_TRUE(waitUntil([&] { return workspace->stageMode() == StageMode::editor; }, 10000));
}

TEST_F(CopyPillX11, DismissHidesTheIsland) {
    copyWithThePrimaryAction();
    // Checked before the click, which would otherwise aim at a button that is not on the screen.
    ASSERT_FALSE(pill()->dismissButton()->isHidden());
    ASSERT_TRUE(clickOn(pill()->dismissButton()));
    EXPECT_TRUE(waitUntil([&] { return !shell->isVisible(); }, 10000));
    // The pill's state goes once the island has gone.
    EXPECT_TRUE(waitUntil([&] { return studio->page() == Page::home && studio->savedID().isNull(); }, 10000));
}
