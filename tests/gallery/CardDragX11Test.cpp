/*
 * Drags a shelf card with real X11 pointer events and checks where the drop lands and what happens
 * to the item. SetUp puts one screenshot on the shelf and starts a second process whose window
 * accepts drops and prints what it receives. Each test has xdotool play a script of moves and
 * presses while the test's own event loop runs the drag, then reads the target's output, the
 * item's bucket and the copies on disk.
 */
#include "gallery/ShelfCard.h"
#include "shell/X11WorkspaceHarness.h"
#include "store/ThoughtShelf.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// The island with its real workspace on a private X server with a window manager, showing the Shelf
// with one screenshot, and another app's window that takes drops.
class CardDragX11 : public ::testing::Test, protected X11WorkspaceHarness {
protected:
    void SetUp() override {
        ASSERT_TRUE(showWorkspace());
        QDir().mkpath(folder.file(QStringLiteral("Captures")));
        const QString file = folder.file(QStringLiteral("Captures/shot.png"));
        QImage image(118, 256, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(file);
        id = studio->shelf().add(file, std::nullopt, ThoughtBucket::shelf);
        studio->browse(Page::shelf);
        // The card appears only once the event loop has run, so the search is repeated inside the
        // wait and its result kept in `card`.
        ASSERT_TRUE(waitUntil([&] { return settled() && (card = workspace->findChild<ShelfCard*>()); }, 10000));
        ASSERT_TRUE(waitUntil([&] { return card->isVisible() && card->id() == id; }, 10000));

        target.setProcessChannelMode(QProcess::SeparateChannels);
        target.start(QStringLiteral(GLIMMET_DROP_TARGET), {QStringLiteral("80"), QStringLiteral("560")});
        ASSERT_TRUE(
            waitUntil([&] { return m_output.append(target.readAllStandardOutput()).contains("ready"); }, 10000));
        // The first line holds a word and then x, y, width and height. For example, "ready 80 560
        // 200 100" gives the centre (179, 609), as QRect::center() rounds down.
        const QList<QByteArray> words = m_output.split('\n').first().split(' ');
        ASSERT_EQ(words.size(), 5);
        targetCentre = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt()).center();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when the target may not have been started.
        if (target.state() != QProcess::NotRunning) {
            target.kill();
            target.waitForFinished(5000);
        }
        app.reset();
    }

    // Presses on the card, moves past the drag distance, then on to `to`; `beforeRelease` are xdotool
    // commands run while the button is still down.
    void dragTo(QPoint to, const QStringList& beforeRelease = {}) {
        const QPoint from = card->mapToGlobal(card->rect().center());
        const auto at = [](QPoint p) {
            return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())};
        };
        // The moves go in steps with pauses, so the drag can start and the window below can answer
        // before the release. The last step of 6 points gives the target one more motion while the
        // pointer is over it.
        QStringList script = at(from) + QStringList{"sleep", "0.3", "mousedown", "1", "sleep", "0.3"} +
                             at(from + QPoint(12, 12)) + QStringList{"sleep", "0.3"} + at(from + QPoint(40, 40)) +
                             QStringList{"sleep", "0.4"} + at(to) + QStringList{"sleep", "0.4"} +
                             at(to + QPoint(6, 6)) + QStringList{"sleep", "0.6"} + beforeRelease +
                             QStringList{"mouseup", "1", "sleep", "0.3"};
        // Waits only for the start. The drag needs this process's event loop, so blocking until
        // xdotool ends would keep the card from seeing the events.
        xdotool.start(QStringLiteral("xdotool"), script);
        ASSERT_TRUE(xdotool.waitForStarted(5000));
    }
    bool dragFinished() {
        return waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 30000);
    }
    // Output arrives in pieces, so each call adds the new part and returns everything since the
    // start; calling it repeatedly loses nothing.
    QByteArray dropped() { return m_output.append(target.readAllStandardOutput()); }
    bool madeCopies() const {
        // A missing folder yields no entries, so this is false until a drag has made its copies.
        QDirIterator it(folder.file(QStringLiteral("Captures/Shared")), QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    }
    ThoughtBucket bucket() const { return studio->shelf().item(id)->bucket; }

    QUuid id;
    ShelfCard* card = nullptr;
    QProcess target;
    QProcess xdotool;
    QPoint targetCentre;

private:
    QByteArray m_output;
};

}  // namespace

TEST_F(CardDragX11, ACardDroppedOnAnotherAppGivesItTheCopiesAndGoesToShared) {
    dragTo(targetCentre);
    ASSERT_TRUE(waitUntil([&] { return dropped().contains("end"); }, 30000)) << dropped().toStdString();
    ASSERT_TRUE(waitUntil([&] { return bucket() == ThoughtBucket::shared; }, 10000));
    EXPECT_EQ(studio->toast(), QStringLiteral("Shared · Z Undo"));
    QStringList files;
    for (const QByteArray& line : dropped().split('\n')) {
        const QByteArray uri = line.trimmed();
        if (uri.startsWith("file:")) files << QUrl(QString::fromUtf8(uri)).toLocalFile();
    }
    ASSERT_EQ(files.size(), 1) << dropped().toStdString();
    EXPECT_TRUE(files.first().startsWith(folder.file(QStringLiteral("Captures/Shared/"))))
        << files.first().toStdString();
    EXPECT_TRUE(QFileInfo(files.first()).isFile());
    // Lets xdotool finish its last pause before TearDown.
    dragFinished();
}

TEST_F(CardDragX11, ADropOnTheIslandItselfMovesNothing) {
    const QWidget* island = workspace->window();
    dragTo(island->mapToGlobal(QPoint(island->width() / 2, 20)));
    ASSERT_TRUE(dragFinished());
    // The end of xdotool does not mean the drop has been handled, so a wrong move or delivery gets
    // half a second to show.
    spinFor(500);
    // The drag did start: its copies were made.
    EXPECT_TRUE(madeCopies());
    EXPECT_EQ(bucket(), ThoughtBucket::shelf);
    EXPECT_FALSE(dropped().contains("end"));
}

TEST_F(CardDragX11, EscapeMidDragMovesNothing) {
    // Escape is pressed over the target with the button still down, so the release that follows
    // must deliver nothing.
    dragTo(targetCentre, {"key", "Escape", "sleep", "0.4"});
    ASSERT_TRUE(dragFinished());
    spinFor(500);
    // The drag did start: its copies were made.
    EXPECT_TRUE(madeCopies());
    EXPECT_EQ(bucket(), ThoughtBucket::shelf);
    EXPECT_FALSE(dropped().contains("end"));
}
