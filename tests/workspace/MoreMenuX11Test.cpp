/*
 * Drives the more menu with pointer and key events that xdotool sends to the X server, and follows
 * them through the island's window to Studio. The input comes from another process and takes
 * effect some time later, so the tests wait for a result before they check it. Signal spies on the
 * menu's actions tell whether a key was handled by the menu row or by the island.
 */
#include "shell/X11WorkspaceHarness.h"
#include "store/ThoughtShelf.h"
#include "workspace/MoreMenu.h"
#include "workspace/SpringHeaderBar.h"
#include "workspace/StandardHeader.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Blocks until xdotool has finished, and Qt handles no events meanwhile. True means that the input
// was sent, not that the island has reacted; the event loop must run afterwards, as waitUntil
// does.
bool xdotool(const QStringList& arguments) { return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0; }

bool clickAt(const QPoint& global) {
    // The click lands wherever the pointer is, so it is skipped when the move fails.
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())}) &&
           xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// The island with its real workspace on the private X server, the tray shell's key monitor in front.
class MoreMenuX11 : public ::testing::Test, protected X11WorkspaceHarness {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on `workspace`
    // and `studio`.
    void SetUp() override { ASSERT_TRUE(showWorkspace()); }

    // The cast is unchecked: these tests need a workspace whose header is a SpringHeaderBar.
    SpringHeaderBar* bar() const { return static_cast<SpringHeaderBar*>(workspace->header()); }
    MoreMenu* menu() const { return bar()->findChild<MoreMenu*>(); }
    FakeWirelessLink& phone() const { return static_cast<FakeWirelessLink&>(studio->phone()); }

    // A one-capture draft open as the home page's stack.
    QUuid openDraft() {
        // QImage::save doesn't create folders, so this one must exist before the picture is
        // written.
        QDir().mkpath(folder.file(QStringLiteral("Captures")));
        const QString file = folder.file(QStringLiteral("Captures/shot.png"));
        QImage image(40, 80, QImage::Format_RGB32);
        image.fill(Qt::green);
        image.save(file);
        const QUuid id = studio->shelf().add(file, std::nullopt, ThoughtBucket::draft);
        studio->setOpenThoughtID(id);
        return id;
    }
};

}  // namespace

TEST_F(MoreMenuX11, ThePointerOpensTheMenuAndShowShelfBrowsesToTheShelf) {
    StandardHeader* row = qobject_cast<StandardHeader*>(bar()->content());
    ASSERT_TRUE(row);
    ASSERT_TRUE(row->moreButton());
    ASSERT_TRUE(clickAt(row->moreButton()->mapToGlobal(row->moreButton()->rect().center())));
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == menu()->menu(); }, 5000));

    QAction* shelf = menu()->action(QStringLiteral("Show Shelf"));
    ASSERT_TRUE(shelf);
    // actionGeometry is in the menu's coordinates and is read once the menu is open and laid out.
    const QRect row_ = menu()->menu()->actionGeometry(shelf);
    ASSERT_TRUE(clickAt(menu()->menu()->mapToGlobal(row_.center())));
    EXPECT_TRUE(waitUntil([&] { return studio->page() == Page::shelf; }, 5000));
    EXPECT_FALSE(menu()->menu()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return workspace->stageMode() == StageMode::shelf; }, 5000));
}

// ⌘S is both the island's key and the menu row's; the island takes it, the row never runs as well.
TEST_F(MoreMenuX11, OnePressOfTheSaveKeySavesOnce) {
    const QUuid id = openDraft();
    // The row isn't there at once after the draft opens, so the test waits for it to appear before
    // it fetches the action.
    ASSERT_TRUE(waitUntil([&] { return menu()->action(QStringLiteral("Move to Shelf")) != nullptr; }, 5000));
    QAction* row = menu()->action(QStringLiteral("Move to Shelf"));
    ASSERT_TRUE(row->isEnabled());
    ASSERT_EQ(row->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QSignalSpy fromMenu(row, &QAction::triggered);
    QSignalSpy saved(studio.get(), &Studio::savedIDChanged);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+s")}));
    ASSERT_TRUE(waitUntil([&] { return studio->shelf().item(id)->bucket == ThoughtBucket::shelf; }, 5000));
    // The wait above ends with the first save. The extra 300 ms give a second save, or a late
    // trigger of the menu row, time to show up in the counts.
    spinFor(300);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(fromMenu.count(), 0) << "the island took the key";
}

// While a recording runs the island passes ⌘ chords on, and the menu's ⌘, opens the settings.
TEST_F(MoreMenuX11, DuringARecordingTheSettingsKeyOpensSettingsThroughTheMenu) {
    phone().become(WirelessPhase::ready);
    // The phone has to be ready before a recording can start on it.
    phone().startRecordingAt(0);
    ASSERT_TRUE(studio->busy());
    ASSERT_TRUE(waitUntil([&] { return settled(); }, 5000));
    EXPECT_EQ(bar()->content(), nullptr) << "the collapsed header holds no controls";
    // The menu's actions can be found even though the header shows no button to open it, which is
    // why its shortcut can still work.
    QAction* settings = menu()->action(QStringLiteral("Settings…"));
    ASSERT_TRUE(settings);
    QSignalSpy fromMenu(settings, &QAction::triggered);
    QSignalSpy requested(studio.get(), &Studio::settingsRequested);

    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+comma")}));
    ASSERT_TRUE(waitUntil([&] { return requested.count() > 0; }, 5000));
    spinFor(300);
    // Exactly one request and one trigger: the key went through the menu row and nothing else
    // asked for the settings as well.
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toString(), QStringLiteral("general"));
    EXPECT_EQ(fromMenu.count(), 1);
    EXPECT_TRUE(studio->recording());
}
