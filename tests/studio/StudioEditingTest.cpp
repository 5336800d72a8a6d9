/*
 * Sends key actions to a Studio and checks which commands reach the clip editor of an opened
 * thought or the take of a running recording. The fakes log their calls as text, so most checks
 * compare those logs, while others look at the shelf, the page or the info text. The fixture opens
 * a thought through the real shelf before the editor is asked for. The last test leaves the studio
 * out and talks to a narration object directly.
 */
#include "StudioHarness.h"

#include <gtest/gtest.h>

using namespace glimmet;
using P = WirelessPhase;

namespace {

class StudioEditing : public ::testing::Test {
protected:
    // The fifth argument picks the fake editing factory. Without it h.editing stays null and
    // openMovie could not reach lastEditor.
    StudioHarness h{nullptr, {}, false, nullptr, true};
    Studio& s = *h.studio;

    FakeClipEditor* openMovie(bool marked = false) {
        QDir().mkpath(h.captures);
        QFile f(h.file("m.mp4"));
        f.open(QIODevice::WriteOnly);
        f.write("movie");
        f.close();
        if (marked) {
            // The marks are saved next to the movie before the thought is opened, so they are on
            // disk by the time the editor is made.
            ClipTimeline timeline;
            ClipTimeline::Mark mark;
            mark.samples = {ClipTimeline::Sample{QPointF(0.1, 0.1), 0}};
            timeline.marks = {mark};
            timeline.save(h.file("m.mp4"));
        }
        const QUuid id = h.shelf().add(h.file("m.mp4"), std::nullopt, ThoughtBucket::draft);
        s.open(id, true, 0);
        return h.editing->lastEditor;
    }
};

}  // namespace

TEST_F(StudioEditing, DispatcherDrivesTheClipEditor) {
    FakeClipEditor* editor = openMovie();
    ASSERT_TRUE(editor);
    s.action("space");
    s.action("[");
    s.action("]");
    s.action("\\");
    s.action("z");
    s.action("x");
    // The whole list is compared, so order counts and an extra call fails too: six actions, six
    // entries. A trim entry names start then end, with a dash for an open side.
    EXPECT_EQ(editor->calls, QStringList({"toggle", "trim 2.5 -", "trim - 2.5", "trim - -", "undo", "clear"}));
    s.action("w");
    EXPECT_FALSE(editor->timeline);
    s.action("o");  // no marks: nothing
    EXPECT_TRUE(editor->marks);
    KeyPress seek;
    seek.keyCode = 124;
    seek.modifiers = kModifierShift;
    s.show();
    EXPECT_TRUE(s.key(seek));
    EXPECT_EQ(editor->calls.last(), "seek 3.5");
    s.setShortcuts(true);  // opening the help panel pauses the editor
    EXPECT_EQ(editor->calls.last(), "pause");
}

TEST_F(StudioEditing, MarksToggleOnlyWithMarks) {
    FakeClipEditor* editor = openMovie(true);
    // The same action left marks on in the test above, where the movie had none. Here one saved
    // mark is enough for it to switch them off.
    s.action("o");
    EXPECT_FALSE(editor->marks);
}

TEST_F(StudioEditing, SavingTheEditorRenewsTheRevision) {
    FakeClipEditor* editor = openMovie();
    const QUuid id = s.selected();
    // A copy of the revision is kept, because the item is looked up afresh after the change.
    const QUuid before = h.shelf().item(id)->revision;
    editor->changed();
    EXPECT_NE(h.shelf().item(id)->revision, before);
}

TEST_F(StudioEditing, NarratedStillFallsBackToThePlainStillWhenItsVoiceGoes) {
    h.png("a.png");
    ClipTimeline narrated;
    narrated.voice = {ClipTimeline::Voice{0, "a-voice.wav"}};
    ASSERT_TRUE(narrated.save(h.file("a.png")).ok());
    const QUuid id = h.shelf().add(h.file("a.png"), std::nullopt, ThoughtBucket::draft);
    s.open(id, true, 0);
    FakeClipEditor* editor = h.editing->lastEditor;
    ASSERT_EQ(s.editor(), editor);
    // Both the saved timeline and the editor's voice count are emptied before changed() reports,
    // so the studio finds no voice whichever it consults.
    ASSERT_TRUE(ClipTimeline{}.save(h.file("a.png")).ok());
    editor->voices = 0;
    editor->changed();
    EXPECT_FALSE(s.hasEditor());
}

TEST_F(StudioEditing, LiveTakeCommandsDuringACompanionRecording) {
    h.phone->become(P::ready);
    // On a ready phone this action does not create the take yet; that happens when the phone
    // reports that recording has started.
    s.action("r");
    EXPECT_EQ(s.takeInk(), nullptr);
    h.phone->startRecordingAt(h.clock->now());
    ASSERT_TRUE(s.hasLiveTake());
    // The live overlays draw into the take's ink while it records.
    EXPECT_EQ(s.takeInk(), &s.liveTake()->ink());
    s.action("n");
    s.action("space");
    s.action("z");
    s.action("x");
    EXPECT_TRUE(s.canUndoTakeMark());
    s.action("r");
    // While a take is live, space, z and x go to it instead of to a clip editor, and the second r
    // finishes it.
    EXPECT_EQ(*h.editing->takeCalls, QStringList({"mic", "freeze", "undo", "clear", "finish"}));
    h.phone->become(P::receiving);
    // Receiving adds no call of its own. The save comes after the movie has been delivered.
    EXPECT_EQ(h.editing->takeCalls->last(), "finish");
    h.phone->deliverMovie("movie");
    EXPECT_EQ(h.editing->takeCalls->last(), "save");
}

TEST_F(StudioEditing, AFailedSidecarSaveStillFilesTheMovieAndWarns) {
    h.editing->failTakeSave = true;
    h.phone->become(P::ready);
    s.action("r");
    h.phone->startRecordingAt(h.clock->now());
    s.action("r");
    h.phone->deliverMovie("movie");
    EXPECT_EQ(h.shelf().thoughts().size(), 1);
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.info(), "Saved the original video, but couldn’t save your narration and marks. Check disk space.");
}

TEST_F(StudioEditing, EscapeDuringAUsbRecordingCancelsIt) {
    h.usb->attach({UsbDevice{"u1", "iPhone"}});
    s.action("r");
    ASSERT_TRUE(h.usb->isRecording());
    s.action("escape");
    EXPECT_FALSE(h.usb->isRecording());
    // The log holds the cancel alone, so the movie is not finished first and then thrown away.
    EXPECT_EQ(h.usb->calls, QStringList({"cancelRecording"}));
    EXPECT_EQ(h.editing->takeCalls->last(), "cancel");
    EXPECT_FALSE(s.hasLiveTake());
    EXPECT_TRUE(h.shelf().thoughts().isEmpty());
}

// The narration recorder tells of its problem and lets the island clear it.
TEST(VoiceNarrationPort, TellsOfItsIssueAndClearsIt) {
    TempFolder folder;
    BasicEditingFactory factory;
    // The name ".." denotes a directory, and the test counts on startVoice failing there and
    // leaving an issue.
    const auto voice = factory.makeNarration(folder.file(QStringLiteral("..")));
    bool told = false;
    voice->onChange = [&] { told = true; };
    voice->startVoice();
    EXPECT_FALSE(voice->issue().isEmpty());
    EXPECT_TRUE(told);
    // Reset so that the last check proves clearIssue itself calls onChange.
    told = false;
    voice->clearIssue();
    EXPECT_TRUE(voice->issue().isEmpty());
    EXPECT_TRUE(told);
}
