/*
 * Asks a ShareShelf for the package it would hand to an agent and checks the exported files, the
 * agent text files and the combined text, or the failure that comes back instead. Captures are
 * written into the shelf's own folder, thought() groups them into a thought, and package() starts
 * the task and waits for its callback. Exported names carry the first eight digits of the
 * thought's id, which is random, so the expected names are built from the id after the thought
 * exists. A few tests change the shelf or the task while a package is under way.
 */
#include "platform/FileErrors.h"
#include "sharing/ShareShelf.h"
#include "support/FfmpegRun.h"
#include "support/QtWait.h"
#include "support/StillMark.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// Keeps order and duplicates and drops only the folder, so the expected lists also check the
// sequence of the files.
QStringList namesOf(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) names.append(QFileInfo(path).fileName());
    return names;
}

class AgentPackageTest : public ::testing::Test {
protected:
    // Returns the bare name rather than the path, ready to be passed to thought(). Without marks
    // no timeline is saved, and such a picture is exported without the -marked suffix.
    QString still(const QString& name, QSize size, const QList<ClipTimeline::Mark>& marks = {}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(30, 60, 200));
        EXPECT_TRUE(image.save(folder.file(name)));
        if (!marks.isEmpty()) {
            ClipTimeline timeline;
            timeline.marks = marks;
            EXPECT_TRUE(timeline.save(folder.file(name)).ok());
        }
        return name;
    }
    // A marked recording whose render is not in the cache yet.
    QString unrenderedRecording(const QString& name) {
        const QString path = folder.file(name);
        const QString error = runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=10", "-t", "1", "-pix_fmt",
                                         "yuv420p", "-c:v", "libx264", "-preset", "veryfast", path});
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        ClipTimeline timeline;
        timeline.marks = {stillMark({{0.2, 0.5}, {0.8, 0.5}})};
        timeline.revision = QUuid::createUuid();
        EXPECT_TRUE(timeline.save(path).ok());
        return name;
    }
    QUuid thought(const QStringList& names, const QString& note = {}) {
        std::optional<QUuid> id;
        // The first add gets no id and starts a thought; its id is passed to the adds that follow,
        // so all the names join that thought in order. The list needs at least one name, because
        // the id is dereferenced afterwards.
        for (const QString& name : names) id = shelf.add(folder.file(name), id, ThoughtBucket::shelf);
        if (!note.isEmpty()) shelf.editNote(*id, note);
        return *id;
    }
    static QString id8(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().left(8); }
    // Turns the callback into a return value. The meanwhile function runs after the task was
    // started and before the wait, so its change meets a package that has already been asked for.
    Result<AgentPackage> package(const QSet<QUuid>& ids, const std::function<void(AgentPackageTask&)>& meanwhile = {}) {
        std::optional<Result<AgentPackage>> result;
        const auto task = shelf.agentPackage(ids, [&](const Result<AgentPackage>& r) { result = r; });
        if (meanwhile) meanwhile(*task);
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 120000));
        // If the wait runs out, the check above has failed and the optional is still empty. A
        // write error takes its place, so the caller gets a Result to test rather than an empty
        // optional to dereference.
        return result.value_or(Result<AgentPackage>(fileErrors::writeUnknown()));
    }
    static QByteArray bytesOf(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    TempFolder folder;
    // Members are built in declaration order and destroyed in reverse. The folder must therefore
    // stay above the shelf, which takes its path and has to be gone before the folder is.
    ShareShelf shelf{folder.path()};
};

}  // namespace

TEST_F(AgentPackageTest, AMarkedScreenshotWithANoteTellsTheAgentWhereTheTapIs) {
    // The spaces and the newline around the note check that it is trimmed before it goes into the
    // text.
    const QUuid id = thought({still("a.png", {1179, 2556}, {stillMark({{0.5, 0.25}})})}, "  Fix this\n");
    const QString name = "Glim-" + id8(id) + "-01-marked.png";
    const Result<AgentPackage> made = package({id});
    ASSERT_TRUE(made.ok()) << made.failure().message.toStdString();
    // The parts follow in a fixed order with a blank line between them: the files it applies to,
    // the note, then the lines about the marks. The details page is named among those lines but
    // not in the first sentence.
    const QString body = "Applies to " + name + ".\n\nFix this\n\n" + name + " · 1179×2556 px from top left\nGlim-" +
                         id8(id) + "-01-marked-details-1.png\nA   Tap at (589, 639)";
    EXPECT_EQ(made->text, body);
    EXPECT_EQ(namesOf(made->files), QStringList({name, "Glim-" + id8(id) + "-01-marked-details-1.png"}));
    EXPECT_EQ(namesOf(made->notes), QStringList({"Glim-" + id8(id) + "-agent.txt"}));
    EXPECT_EQ(QFileInfo(made->notes.value(0)).absolutePath(), QFileInfo(made->files.value(0)).absolutePath());
    EXPECT_EQ(bytesOf(made->notes.value(0)), body.toUtf8());

    // An agent text that exists stays as it is; the text is built afresh.
    {
        // The inner block closes the file before the next package is made, so the new contents are
        // on disk by then.
        QFile kept(made->notes.value(0));
        kept.open(QIODevice::WriteOnly);
        kept.write("kept");
    }
    const Result<AgentPackage> again = package({id});
    ASSERT_TRUE(again.ok());
    // Equal to the first package although the file now says something else, so the text can't have
    // been read back from it.
    EXPECT_EQ(*again, *made);
    EXPECT_EQ(bytesOf(made->notes.value(0)), "kept");
}

TEST_F(AgentPackageTest, ThoughtsSayOnlyWhatTheyHave) {
    const QUuid plain = thought({still("p.png", {60, 40})});
    const QUuid noted = thought({still("n.png", {60, 40})}, "Check the login button");
    // The number in a name is the capture's place in its thought, so the marked second picture is
    // 02, although it is the only one with details.
    const QUuid both = thought({still("b1.png", {60, 40}), still("b2.png", {60, 40}, {stillMark({{0.5, 0.5}})})});
    const QString notedBody = "Applies to Glim-" + id8(noted) + "-01.png.\n\nCheck the login button";
    const QString bothBody = "Applies to Glim-" + id8(both) + "-01.png, Glim-" + id8(both) +
                             "-02-marked.png.\n\nGlim-" + id8(both) + "-02-marked.png · 60×40 px from top left\nGlim-" +
                             id8(both) + "-02-marked-details-1.png\nA   Tap at (30, 20)";
    struct Case {
        const char* name;
        QSet<QUuid> ids;
        QStringList files, notes;
        QString text;
    };
    // A thought with neither note nor marks adds its file but no agent text and no part of the
    // combined text. The ids come in a QSet, which has no order, so the sequence expected in the
    // last case has to come from the shelf.
    const Case cases[] = {
        {"a plain screenshot", {plain}, {"Glim-" + id8(plain) + "-01.png"}, {}, {}},
        {"a screenshot with a note",
         {noted},
         {"Glim-" + id8(noted) + "-01.png"},
         {"Glim-" + id8(noted) + "-agent.txt"},
         notedBody},
        // Store order: the newest thought first.
        {"two thoughts with something to say",
         {noted, both},
         {"Glim-" + id8(both) + "-01.png", "Glim-" + id8(both) + "-02-marked.png",
          "Glim-" + id8(both) + "-02-marked-details-1.png", "Glim-" + id8(noted) + "-01.png"},
         {"Glim-" + id8(both) + "-agent.txt", "Glim-" + id8(noted) + "-agent.txt"},
         bothBody + "\n\n" + notedBody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AgentPackage> made = package(c.ids);
        ASSERT_TRUE(made.ok()) << made.failure().message.toStdString();
        EXPECT_EQ(namesOf(made->files), c.files);
        EXPECT_EQ(namesOf(made->notes), c.notes);
        EXPECT_EQ(made->text, c.text);
    }
    // An empty selection and an id the shelf doesn't know give the same failure, even though the
    // shelf holds three thoughts by now.
    for (const QSet<QUuid>& none : {QSet<QUuid>{}, QSet<QUuid>{QUuid::createUuid()}}) {
        const Result<AgentPackage> made = package(none);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.failure(), ShareShelf::emptyShare());
    }
}

TEST_F(AgentPackageTest, AThoughtStillRenderingEndsThePackageAfterTheOnesBefore) {
    // Added first and therefore older. Newest first, the package reaches the finished screenshot
    // before it meets this recording.
    const QUuid rendering = thought({unrenderedRecording("r.mp4")});
    const QUuid first = thought({still("a.png", {60, 40})}, "First");
    const Result<AgentPackage> made = package({first, rendering});
    ASSERT_FALSE(made.ok());
    EXPECT_TRUE(ShareShelf::isRendering(made.failure()));
    // The failure doesn't take back what was already written: the agent text of the earlier
    // thought stays in the folder named after its revision, in upper case.
    EXPECT_TRUE(
        QFileInfo::exists(folder.file("Shared/" + shelf.item(first)->revision.toString(QUuid::WithoutBraces).toUpper() +
                                      "/Glim-" + id8(first) + "-agent.txt")));
    EXPECT_TRUE(shelf.preparing().contains("r.mp4"));
    // The render goes on after the package has failed. Waiting for it here lets it finish before
    // the fixture takes down the shelf and its folder.
    ASSERT_TRUE(waitUntil([&] { return shelf.preparing().isEmpty(); }, 120000));
}

TEST_F(AgentPackageTest, AThoughtChangedOrACancelMeanwhileEndsItAsCancelled) {
    const QUuid id = thought({still("a.png", {600, 400}, {stillMark({{0.5, 0.5}}), stillMark({{0.2, 0.2}})})}, "Note");
    struct Case {
        const char* name;
        std::function<void(AgentPackageTask&)> meanwhile;
    };
    // The cases share one thought and run in this order. Removing it has to come last, because the
    // other two need it to be there.
    const Case cases[] = {
        {"note edited", [&](AgentPackageTask&) { shelf.editNote(id, "Edited"); }},
        {"task cancelled", [](AgentPackageTask& task) { task.cancel(); }},
        {"thought removed", [&](AgentPackageTask&) { shelf.deleteThoughts({id}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AgentPackage> made = package({id}, c.meanwhile);
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(fileErrors::isCancelled(made.failure())) << made.failure().message.toStdString();
    }
}

TEST_F(AgentPackageTest, AVoiceMemoIsHandedOverWithoutDetailsOfItsOwn) {
    const QUuid id = thought({still("a.png", {60, 40}, {stillMark({{0.5, 0.5}})})});
    QFile memo(folder.file("memo.wav"));
    ASSERT_TRUE(memo.open(QIODevice::WriteOnly));
    // Four bytes are no playable recording, so handing the memo over can't depend on decoding it.
    memo.write("RIFF");
    memo.close();
    shelf.edit(id, [](Thought& t) { t.voice.append("memo.wav"); });
    const Result<AgentPackage> made = package({id});
    ASSERT_TRUE(made.ok()) << made.failure().message.toStdString();
    const QString g = "Glim-" + id8(id);
    // The order is captures, then voice, then details pages. The memo is named in the opening
    // sentence like any other file but brings no lines about marks.
    EXPECT_EQ(namesOf(made->files),
              QStringList({g + "-01-marked.png", g + "-voice-1.wav", g + "-01-marked-details-1.png"}));
    EXPECT_EQ(made->text, "Applies to " + g + "-01-marked.png, " + g + "-voice-1.wav.\n\n" + g +
                              "-01-marked.png · 60×40 px from top left\n" + g +
                              "-01-marked-details-1.png\nA   Tap at (30, 20)");
}
