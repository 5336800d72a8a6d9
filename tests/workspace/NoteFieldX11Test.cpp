/*
 * Sends real key events through the X server to the island's note field and checks what reaches
 * the stored note. The fixture joins the studio harness to a workspace, and each test starts from
 * openNote, which returns once the island is settled, holds the keyboard and shows the editor.
 * From there the tests wait on the stored note or on the studio's writing state, because keys and
 * storage arrive through the event loop.
 */
#include "workspace/NoteField.h"
#include "workspace/SpringBottomBar.h"
#include "workspace/Workspace.h"

#include "shell/X11WorkspaceHarness.h"
#include "store/ThoughtShelf.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// ASSERT_EQ leaves only this helper when it fails: the failure is recorded but the calling test
// goes on. The call blocks until xdotool exits, not until the application has handled the key, so
// callers wait afterwards.
void xdotool(const QStringList& arguments) { ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0); }

class NoteFieldX11 : public ::testing::Test, protected X11StudioHarness {
protected:
    // The harness base and the workspace pointer already exist when the constructor's body runs,
    // so the pointer can be handed over here.
    NoteFieldX11() { useWorkspaceRoot(*this, workspace); }

    // A thought on the Shelf with the note "abc", open in the editor of the island, which has the keys.
    QUuid openNote() {
        const QString file = folder.file(QStringLiteral("Captures/note.png"));
        QImage image(40, 80, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(file));
        const QUuid id = studio->shelf().add(file, std::nullopt, ThoughtBucket::shelf);
        studio->shelf().editNote(id, QStringLiteral("abc"));
        studio->ensureIslandPanel();
        studio->open(id, false, 0);
        // Without the keyboard on the island, the keys the tests send next would go to another
        // window.
        EXPECT_TRUE(waitUntil([&] { return settled() && shell->isKey() && studio->page() == Page::editor; }, 5000));
        return id;
    }

    NoteField* field() const {
        if (!workspace) return nullptr;
        return qobject_cast<SpringBottomBar*>(workspace->bottomBar())->noteField();
    }

    // Nothing means the thought is gone from the shelf, which keeps it apart from a thought whose
    // note is empty.
    std::optional<QString> note(const QUuid& id) const {
        const auto thought = studio->shelf().item(id);
        return thought ? std::optional(thought->note) : std::nullopt;
    }

    QPointer<Workspace> workspace;
    AppShell app{*studio};
};

}  // namespace

TEST_F(NoteFieldX11, TypedTextIsStoredAndEscapeGivesTheIslandItsKeysBack) {
    const QUuid id = openNote();
    xdotool({QStringLiteral("key"), QStringLiteral("t")});
    // Focus is awaited as well as the writing state, since letters typed before the field has
    // focus would not land in it.
    ASSERT_TRUE(waitUntil([&] { return studio->writing() && field() && field()->hasFocus(); }, 5000));
    EXPECT_EQ(field()->text(), QStringLiteral("abc"));
    // The cursor stands after the three letters, so typing "d n" appends and gives "abcd n".
    EXPECT_EQ(field()->cursorPosition(), 3);

    // The text includes "n" because that letter is also the command that starts a narration when
    // the note does not have the keys.
    xdotool({QStringLiteral("type"), QStringLiteral("d n")});
    ASSERT_TRUE(waitUntil([&] { return note(id) == QStringLiteral("abcd n"); }, 5000));
    // Typed letters went to the note, not to the island's commands.
    EXPECT_TRUE(studio->writing());
    EXPECT_FALSE(studio->isNarrating());

    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(waitUntil([&] { return !studio->writing(); }, 5000));
    EXPECT_EQ(note(id), QStringLiteral("abcd n"));
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(shell->isKey());
    EXPECT_EQ(QApplication::focusWidget(), shell->stage());

    // The island's keys work again: "?" opens the keyboard help.
    xdotool({QStringLiteral("key"), QStringLiteral("shift+question")});
    EXPECT_TRUE(waitUntil([&] { return studio->shortcuts(); }, 5000));
}

TEST_F(NoteFieldX11, AMegabytePasteStaysOneLineAndIsStoredAsIs) {
    const QUuid id = openNote();
    studio->action(QStringLiteral("t"));
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasFocus(); }, 5000));
    QString pasted;
    // Each line has 20 characters, so the loop stops after 52429 of them, at 1048580 characters,
    // the first multiple of 20 not below 1048576.
    pasted.reserve(1 << 20);
    while (pasted.size() < (1 << 20)) pasted += QStringLiteral("line of a long note\n");
    QApplication::clipboard()->setText(pasted);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+v")});
    // Waits only for growth past "abc"; the full comparison follows, so a truncated paste fails
    // there instead of timing out here.
    ASSERT_TRUE(waitUntil([&] { return note(id) && note(id)->size() > 3; }, 20000));
    EXPECT_EQ(note(id), QStringLiteral("abc") + pasted);
    EXPECT_EQ(field()->height(), field()->sizeHint().height());
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    ASSERT_TRUE(waitUntil([&] { return !studio->writing(); }, 5000));
    EXPECT_EQ(note(id), QStringLiteral("abc") + pasted);
}
