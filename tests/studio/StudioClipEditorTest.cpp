#include "StudioHarness.h"
#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackLoader.h"
#include "studio/KeyPress.h"
#include "support/FfmpegRun.h"
#include "support/ScopedEnv.h"

#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

class StudioClipEditorTest : public ::testing::Test {
protected:
    // A 4 s recording in the store, with `sidecar` beside it, opened in the editor the real factory makes.
    ClipEditor* open(const std::optional<ClipTimeline>& sidecar = std::nullopt) {
        QDir().mkpath(h.captures);
        movie = h.file("m.mp4");
        const QString made = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", "4", "-pix_fmt",
                                        "yuv420p", "-c:v", "libx264", movie});
        if (!made.isEmpty()) ADD_FAILURE() << made.toStdString();
        if (sidecar && !sidecar->save(movie)) ADD_FAILURE() << "no sidecar";
        id = h.shelf().add(movie, std::nullopt, ThoughtBucket::draft);
        h.studio->open(id, true, 0);
        // A large sidecar is read off the main thread first.
        waitUntil([&] { return h.studio->editor() != nullptr; });
        return dynamic_cast<ClipEditor*>(h.studio->editor());
    }
    // Loaded as the island loads it, while a view shows it.
    bool load(ClipEditor* editor) {
        loader.setEditor(editor);
        island.show();
        return waitUntil([&] { return editor->ready() || editor->failed(); }) && editor->ready();
    }

    TempFolder server;
    // No sound server: the player runs on its timer clock.
    ScopedEnv pulse{"PULSE_SERVER", ("unix:" + server.file("none")).toUtf8()};
    StudioHarness h;
    QString movie;
    QUuid id;
    QWidget island;
    ClipPlaybackLoader loader{&island};
};

// The controller's commands on the editor the real factory makes, read back from the sidecar.
TEST_F(StudioClipEditorTest, TheDispatcherDrivesTheRealEditor) {
    Studio& s = *h.studio;
    auto* editor = open();
    ASSERT_TRUE(editor);
    QSignalSpy views(&s, &Studio::editorStateChanged);
    ASSERT_TRUE(load(editor));
    // The island follows the clip's size once it is known.
    EXPECT_EQ(s.editor()->size(), QSize(64, 48));
    EXPECT_FALSE(views.isEmpty());
    const auto sidecar = [&] { return ClipTimeline::load(movie).value(); };
    const auto revision = [&] { return h.shelf().item(id)->revision; };

    s.action("space");
    EXPECT_TRUE(editor->playing());
    s.action("space");
    EXPECT_FALSE(editor->playing());

    editor->seek(1);
    KeyPress step;
    step.keyCode = 124;  // right arrow with shift: one second on
    step.modifiers = kModifierShift;
    s.show();
    EXPECT_TRUE(s.key(step));
    EXPECT_DOUBLE_EQ(editor->position(), 2);

    QUuid before = revision();
    s.action("[");
    EXPECT_EQ(sidecar().trimStart, std::optional(2.0));
    // Renewed once the save is on disk.
    EXPECT_TRUE(waitUntil([&] { return revision() != before; }));
    EXPECT_TRUE(s.canUndoTakeMark());

    EXPECT_TRUE(s.key(step));
    s.action("]");
    EXPECT_EQ(sidecar().trimEnd, std::optional(3.0));
    EXPECT_DOUBLE_EQ(editor->position(), 3);

    s.action("z");
    EXPECT_EQ(sidecar().trimEnd, std::nullopt);
    EXPECT_EQ(sidecar().trimStart, std::optional(2.0));
    s.action("\\");
    EXPECT_EQ(sidecar().trimStart, std::nullopt);
    EXPECT_DOUBLE_EQ(editor->position(), 0);
    before = revision();
    s.action("z");
    s.action("z");
    s.action("z");
    ClipTimeline untouched;
    untouched.revision = sidecar().revision;
    EXPECT_EQ(sidecar(), untouched);
    EXPECT_FALSE(s.canUndoTakeMark());
    EXPECT_TRUE(waitUntil([&] { return revision() != before; }));
    EXPECT_TRUE(editor->ready());
}

// An edit made just before the app quits: the quit steps wait for its sidecar and renew the thought's
// revision in the stored list.
TEST_F(StudioClipEditorTest, AQuitRightAfterAnEditWritesItAndTheThoughtsNewRevision) {
    Studio& s = *h.studio;
    // A sidecar of many strokes, so its write is still under way when the quit comes.
    ClipTimeline strokes;
    for (int m = 0; m < 3000; ++m) {
        ClipTimeline::Mark mark;
        for (int i = 0; i < 40; ++i) mark.samples.append({QPointF(0.01 * i, 0.0001 * m), 0.5 + 0.01 * i});
        strokes.marks.append(mark);
    }
    auto* editor = open(strokes);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(load(editor));
    h.shelf().waitForWrites();
    const QUuid before = h.shelf().item(id)->revision;

    editor->seek(2);
    s.action("[");
    s.willTerminate();

    QFile written(ClipTimeline::sidecarPath(movie).value());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const auto onDisk = ClipTimeline::decode(written.readAll());
    ASSERT_TRUE(onDisk.ok());
    EXPECT_EQ(onDisk->trimStart, std::optional(2.0));
    EXPECT_EQ(onDisk->marks.size(), 3000);
    ThoughtShelf stored(h.captures, nullptr, ThoughtShelf::Opening::whenFirstUsed);
    ASSERT_TRUE(stored.item(id));
    EXPECT_NE(stored.item(id)->revision, before);
}

}  // namespace
