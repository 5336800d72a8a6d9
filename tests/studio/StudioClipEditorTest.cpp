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

// The controller's commands on the editor the real factory makes, read back from the sidecar.
TEST(StudioClipEditorTest, TheDispatcherDrivesTheRealEditor) {
    TempFolder server;
    // No sound server: the player runs on its timer clock.
    ScopedEnv pulse("PULSE_SERVER", ("unix:" + server.file("none")).toUtf8());
    StudioHarness h;
    Studio& s = *h.studio;
    QDir().mkpath(h.captures);
    const QString movie = h.file("m.mp4");
    ASSERT_EQ(runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=30", "-t", "4", "-pix_fmt", "yuv420p", "-c:v",
                         "libx264", movie}),
              QString());
    const QUuid id = h.shelf().add(movie, std::nullopt, ThoughtBucket::draft);
    s.open(id, true, 0);
    auto* editor = dynamic_cast<ClipEditor*>(s.editor());
    ASSERT_TRUE(editor);
    QSignalSpy views(&s, &Studio::editorStateChanged);
    // Loaded as the island loads it, while a view shows it.
    QWidget island;
    ClipPlaybackLoader loader(&island);
    loader.setEditor(editor);
    island.show();
    ASSERT_TRUE(waitUntil([&] { return editor->ready() || editor->failed(); }));
    ASSERT_TRUE(editor->ready());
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
    EXPECT_NE(revision(), before);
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
    EXPECT_NE(revision(), before);
    EXPECT_TRUE(editor->ready());
}

}  // namespace
