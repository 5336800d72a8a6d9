/*
 * Checks what a purge removes, what it leaves alone and what it writes, for expired thoughts,
 * stale drafts, orphaned files and rendered files. The parameterised tests run once with the
 * direct purge and once with the background one, through a helper that waits for the result and
 * the writes, so both must give the same outcome. Ages are counted back from one fixed kNow that
 * is also passed to the purge, which puts each case exactly on or just past a limit. The last two
 * tests deal with the background purge alone: what it has done by the time it returns, and what
 * happens to captures filed while its sweep runs.
 */
#include "StoreTestShelf.h"

#include "platform/Uuid.h"
#include "store/Manifest.h"
#include "support/FileAge.h"
#include "support/QtWait.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace glimmet;

namespace {

// Cut to a whole second so that the rows one second apart do not hang on a fraction.
const Date kNow = Date::fromUnixSeconds(std::floor(Date::now().unixSeconds()));

// The ages are seconds before kNow. The default creation date lies about 31 years back, past every
// limit, so a row that must stay fails if the purge looks at the creation date where it should
// look at the shared or trash date.
Thought aged(ThoughtBucket bucket, const QString& file, std::optional<double> sharedAgo,
             std::optional<double> trashedAgo, double createdAgo = 1e9) {
    Thought t = makeThought(bucket, {file});
    t.created = kNow.plus(-createdAgo);
    if (sharedAgo) t.sharedAt = kNow.plus(-*sharedAgo);
    if (trashedAgo) t.trashedAt = kNow.plus(-*trashedAgo);
    return t;
}

QList<QUuid> ids(const QList<Thought>& thoughts) {
    QList<QUuid> list;
    for (const Thought& t : thoughts) list.append(t.id);
    return list;
}

enum class Purge { manual, background };

// Runs either purge to its end, so that callers can check list, files and manifest at once
// whichever one it was.
CleanupResult purge(StoreTestShelf& shelf, Purge kind, CaptureRetention retention, Date now,
                    bool clearRenderCache = false, std::optional<QUuid> draft = std::nullopt) {
    std::optional<CleanupResult> result;
    if (kind == Purge::manual) {
        result = shelf.purgeExpired(retention, now, clearRenderCache, draft);
        shelf.waitForWrites();
        return *result;
    }
    shelf.purgeExpiredInBackground(retention, now, clearRenderCache, draft, [&](const CleanupResult& r) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        result = r;
    });
    // The callback may not run inside the call itself, only later from the event loop.
    EXPECT_FALSE(result);
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    shelf.waitForWrites();
    // If the result never came, a count of -1 matches no expected result, so the caller's
    // comparison fails too.
    return result.value_or(CleanupResult{-1, true});
}

// The parameter picks the purge, and each TEST_P below runs once for either value.
class Retention : public ::testing::TestWithParam<Purge> {};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPurges, Retention, ::testing::Values(Purge::manual, Purge::background));

TEST_P(Retention, SharedAndTrashedThoughtsExpireOneSecondPastTheirCutoff) {
    struct Row {
        CaptureRetention retention;
        Thought thought;
        bool expires;
    };
    // A thought goes only when it is older than the limit, not when it is exactly as old: with
    // seven days, 604800 seconds stays and 604801 goes. The trash has its own limit of one day
    // whatever the retention, so 86401 seconds is too old even under forever. Where the shared or
    // trash date is missing, the creation date stands in for it. The shelf never expires, not even
    // with very old dates left on the thought.
    const Row rows[] = {
        {CaptureRetention::sevenDays, aged(ThoughtBucket::shared, "s.png", 604800, {}), false},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::shared, "s.png", 604801, {}), true},
        {CaptureRetention::oneDay, aged(ThoughtBucket::shared, "s.png", 86400, {}), false},
        {CaptureRetention::oneDay, aged(ThoughtBucket::shared, "s.png", 86401, {}), true},
        {CaptureRetention::thirtyDays, aged(ThoughtBucket::shared, "s.png", 2592000, {}), false},
        {CaptureRetention::thirtyDays, aged(ThoughtBucket::shared, "s.png", 2592001, {}), true},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::shared, "s.png", {}, {}, 604801), true},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::shared, "s.png", {}, {}, 604800), false},
        {CaptureRetention::forever, aged(ThoughtBucket::shared, "s.png", 1e9, {}), false},
        {CaptureRetention::forever, aged(ThoughtBucket::trash, "t.png", {}, 86401), true},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::trash, "t.png", {}, 86400), false},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::trash, "t.png", {}, {}, 86401), true},
        {CaptureRetention::sevenDays, aged(ThoughtBucket::trash, "t.png", {}, {}, 86400), false},
        {CaptureRetention::oneDay, aged(ThoughtBucket::shelf, "k.png", 1e9, 1e9), false},
    };
    for (const Row& row : rows) {
        TempFolder dir;
        StoreTestShelf shelf(dir.path());
        const QString file = row.thought.files.first();
        // The file is newly written, so the sweep for old orphans has no claim on it and its
        // removal tells of the thought expiring.
        dir.write(file, "media");
        shelf.setThoughts({row.thought});
        const CleanupResult result = purge(shelf, GetParam(), row.retention, kNow);
        EXPECT_EQ(result, (CleanupResult{row.expires ? 1 : 0, false})) << file.toStdString();
        EXPECT_EQ(shelf.thoughts().isEmpty(), row.expires);
        EXPECT_EQ(dir.exists(file), !row.expires);
        // Written only when something expired.
        EXPECT_EQ(dir.exists(QStringLiteral("Shelf.json")), row.expires);
        if (row.expires) {
            EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray("[]"));
        }
    }
}

TEST_P(Retention, StaleDraftsGoToTheTrashAndExpireADayLater) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    Thought open = makeThought(ThoughtBucket::draft, {QStringLiteral("open.png")});
    Thought left = makeThought(ThoughtBucket::draft, {QStringLiteral("left.png")});
    // A leftover undo record and shared date show what the purge does with each: the record is
    // cleared, the date is kept.
    left.previousBucket = ThoughtBucket::shelf;
    left.sharedAt = kNow.plus(-5);
    const Thought kept = makeThought(ThoughtBucket::shelf, {QStringLiteral("kept.png")});
    dir.write(QStringLiteral("left.png"), "x");
    shelf.setThoughts({open, left, kept});

    // One draft moves to the trash, yet the count is 0, as only thoughts that leave the list are
    // counted. The draft passed in stays where it is.
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::sevenDays, kNow, false, open.id), (CleanupResult{0, false}));
    ASSERT_EQ(shelf.thoughts().size(), 3);
    EXPECT_EQ(shelf.thoughts()[0].bucket, ThoughtBucket::draft);
    const Thought moved = shelf.thoughts()[1];
    EXPECT_EQ(moved.bucket, ThoughtBucket::trash);
    EXPECT_EQ(moved.trashedAt, kNow);
    EXPECT_EQ(moved.previousBucket, std::nullopt);
    EXPECT_EQ(moved.sharedAt, left.sharedAt);
    EXPECT_EQ(moved.revision, left.revision);
    EXPECT_EQ(decodeManifest(dir.read(QStringLiteral("Shelf.json")), kNow)->at(1).bucket, ThoughtBucket::trash);

    // The draft's day in the trash starts at the purge that put it there. Exactly 86400 seconds
    // later it is still kept, and one second more removes it with its file.
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::sevenDays, kNow.plus(86400), false, open.id).removedThoughts,
              0);
    EXPECT_EQ(shelf.thoughts().size(), 3);
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::sevenDays, kNow.plus(86401), false, open.id).removedThoughts,
              1);
    EXPECT_EQ(ids(shelf.thoughts()), (QList<QUuid>{open.id, kept.id}));
    EXPECT_FALSE(dir.exists(QStringLiteral("left.png")));

    // Without a draft to keep, every draft goes.
    purge(shelf, GetParam(), CaptureRetention::sevenDays, kNow.plus(90000));
    EXPECT_EQ(shelf.thoughts()[0].bucket, ThoughtBucket::trash);
}

TEST_P(Retention, AThoughtBeingRenderedNeverExpires) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    const Thought old = aged(ThoughtBucket::trash, QStringLiteral("r.mp4"), {}, 1e6);
    shelf.setThoughts({old});
    // Marks the file as being rendered, which must hold the thought back although it is far past
    // its day in the trash.
    shelf.setPreparing({QStringLiteral("r.mp4")});
    bool cancelled = false;
    shelf.jobs().insert(QStringLiteral("r.mp4"), [&] { cancelled = true; });
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::oneDay, kNow).removedThoughts, 0);
    EXPECT_EQ(shelf.thoughts().size(), 1);
    EXPECT_FALSE(cancelled);
    EXPECT_TRUE(shelf.jobs().contains(QStringLiteral("r.mp4")));
    // The job is still registered at this point, and the thought now expires all the same: it is
    // the preparing mark that protects it, not the job.
    shelf.setPreparing({});
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::oneDay, kNow).removedThoughts, 1);
}

TEST_P(Retention, NothingToDoWritesNoManifestButStillSweeps) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    dir.write(QStringLiteral("orphan.png"), "x");
    // The file has to look old, as a file just written may belong to a capture that is still being
    // filed.
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("orphan.png")), kNow.plus(-601)));
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::sevenDays, kNow), (CleanupResult{0, false}));
    EXPECT_FALSE(dir.exists(QStringLiteral("Shelf.json")));
    EXPECT_FALSE(dir.exists(QStringLiteral("orphan.png")));
}

TEST_P(Retention, ThoughtsInTheUndoWindowAreLeftAloneWithTheirFiles) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    const Thought doomed = aged(ThoughtBucket::trash, QStringLiteral("p.png"), {}, 1e6);
    dir.write(QStringLiteral("p.png"), "x");
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("p.png")), kNow.plus(-1e6)));
    dir.write(QStringLiteral("Rendered/p.png-R.mp4"), "r");
    shelf.setThoughts({doomed});
    // This takes the thought out of the list, so its old file would look like an orphan to a sweep
    // that knew only the list.
    shelf.softDelete({doomed.id});
    // Asks for the render cache to be cleared as well, and the rendered file must still be there
    // for a thought that can come back.
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::oneDay, kNow, true), (CleanupResult{0, false}));
    EXPECT_TRUE(dir.exists(QStringLiteral("p.png")));
    EXPECT_TRUE(dir.exists(QStringLiteral("Rendered/p.png-R.mp4")));
    EXPECT_TRUE(shelf.canUndo());
}

TEST_P(Retention, AReadOnlyStoreChangesNothing) {
    TempFolder dir;
    dir.write(QStringLiteral("Shelf.json"), "[{\"bucket\":\"shared\"}]");  // no "files": unreadable
    dir.write(QStringLiteral("orphan.png"), "x");
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("orphan.png")), kNow.plus(-1e6)));
    StoreTestShelf shelf(dir.path());
    // There is no wait for the store to open, so this answer has to be that of the finished read.
    ASSERT_TRUE(shelf.readOnly());
    // Gives the purge something of each kind to do: an overdue thought, a stale draft and an old
    // file on disk. The list in memory can be replaced even when the store is read-only.
    shelf.setThoughts(
        {aged(ThoughtBucket::trash, QStringLiteral("orphan.png"), {}, 1e6), makeThought(ThoughtBucket::draft, {})});
    const QList<Thought> before = shelf.thoughts();
    // Created after the list is put in, so that change is not counted.
    QSignalSpy changes(&shelf, &ThoughtShelf::thoughtsChanged);
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::oneDay, kNow, true), (CleanupResult{0, true}));
    EXPECT_EQ(shelf.thoughts(), before);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(dir.exists(QStringLiteral("orphan.png")));
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray("[{\"bucket\":\"shared\"}]"));
}

TEST_P(Retention, AFolderPutInPlaceOfTheCapturesFolderIsNotTouched) {
    TempFolder dir;
    const QString root = dir.file(QStringLiteral("Captures"));
    StoreTestShelf shelf(root);
    // The rename succeeds only because the store has made the folder by now. A new folder is then
    // put at the same path, so the path alone cannot tell the store that it is a different one.
    ASSERT_TRUE(QDir(dir.path()).rename(QStringLiteral("Captures"), QStringLiteral("Moved")));
    dir.write(QStringLiteral("Captures/old.png"), "x");
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("Captures/old.png")), kNow.plus(-1e6)));
    // The purge reports this as it does for a read-only store: nothing removed, and the flag set.
    EXPECT_EQ(purge(shelf, GetParam(), CaptureRetention::oneDay, kNow), (CleanupResult{0, true}));
    EXPECT_TRUE(dir.exists(QStringLiteral("Captures/old.png")));
}

TEST(Retention, TheBackgroundPurgeCancelsRenderJobsOfExpiredThoughtsAndSweepsOffTheMainThread) {
    TempFolder dir;
    StoreTestShelf shelf(dir.path());
    const Thought old = aged(ThoughtBucket::shared, QStringLiteral("a.mp4"), 1e6, {});
    dir.write(QStringLiteral("a.mp4"), "x");
    dir.write(QStringLiteral("Rendered/a.mp4-R.mp4"), "r");
    shelf.setThoughts({old});
    bool cancelled = false;
    shelf.jobs().insert(QStringLiteral("a.mp4"), [&] { cancelled = true; });
    std::optional<CleanupResult> result;
    shelf.purgeExpiredInBackground(CaptureRetention::oneDay, kNow, false, std::nullopt,
                                   [&](const CleanupResult& r) { result = r; });
    // Checked before the event loop has run: cancelling the jobs and shortening the list happen
    // inside the call, and only the files wait for the sweep.
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(shelf.jobs().contains(QStringLiteral("a.mp4")));
    EXPECT_TRUE(shelf.thoughts().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, (CleanupResult{1, false}));
    EXPECT_FALSE(dir.exists(QStringLiteral("a.mp4")));
    EXPECT_FALSE(dir.exists(QStringLiteral("Rendered/a.mp4-R.mp4")));
}

// An import keeps its source's date, so a capture filed while a background sweep runs on older
// snapshots is old enough to look like an orphan; the store tells the sweep of every change of its
// list and undo window, whichever way the capture came in.
TEST(Retention, ACaptureFiledDuringABackgroundSweepIsNotTakenForAnOrphan) {
    using File = std::function<void(StoreTestShelf&, const QString& path, const QUuid& draft)>;
    const struct {
        const char* way;
        File file;
    } cases[] = {
        {"the list replaced",
         [](StoreTestShelf& shelf, const QString& path, const QUuid&) {
             // This way goes past add altogether, so telling the sweep from add alone would not be
             // enough.
             QList<Thought> list = shelf.thoughts();
             list.prepend(makeThought(ThoughtBucket::shelf, {QFileInfo(path).fileName()}));
             shelf.setThoughts(list);
         }},
        {"a new thought", [](StoreTestShelf& shelf, const QString& path,
                             const QUuid&) { shelf.add(path, std::nullopt, ThoughtBucket::shelf); }},
        {"added to the open draft", [](StoreTestShelf& shelf, const QString& path,
                                       const QUuid& draft) { shelf.add(path, draft, ThoughtBucket::draft); }},
        {"then deleted into the undo window",
         [](StoreTestShelf& shelf, const QString& path, const QUuid&) {
             // The add runs first and its id goes to the delete, so by the end the capture is in
             // the undo window and no longer in the list.
             shelf.softDelete({shelf.add(path, std::nullopt, ThoughtBucket::shelf)});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        TempFolder dir;
        StoreTestShelf shelf(dir.path());
        const Thought draft = makeThought(ThoughtBucket::draft, {QStringLiteral("draft.png")});
        shelf.setThoughts({draft});
        // Enough old orphans to keep the sweep busy for a while.
        for (int i = 0; i < 3000; ++i) {
            const QString name = QStringLiteral("orphan-%1.png").arg(i);
            dir.write(name, "x");
            setModified(dir.file(name), kNow.plus(-1e6));
        }
        std::optional<CleanupResult> result;
        shelf.purgeExpiredInBackground(CaptureRetention::oneDay, kNow, false, draft.id,
                                       [&](const CleanupResult& r) { result = r; });
        // Both files appear only after the purge has started, so its snapshots cannot include
        // them. The thought names the png alone, and the json of the same name must be kept along
        // with it.
        for (const QString& name : {QStringLiteral("zz-imported.png"), QStringLiteral("zz-imported.json")}) {
            dir.write(name, "x");
            ASSERT_TRUE(setModified(dir.file(name), kNow.plus(-1e6)));
        }
        // The event loop has not run since the purge began, so its callback cannot have come yet.
        c.file(shelf, dir.file(QStringLiteral("zz-imported.png")), draft.id);
        ASSERT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        EXPECT_TRUE(dir.exists(QStringLiteral("zz-imported.png")));
        EXPECT_TRUE(dir.exists(QStringLiteral("zz-imported.json")));
        // Shows that the sweep did its work and did not spare the import by doing nothing.
        EXPECT_FALSE(dir.exists(QStringLiteral("orphan-0.png")));
        // Once the sweep is over, a later one sees the capture in its own snapshots.
        shelf.undo();
        EXPECT_EQ(purge(shelf, Purge::background, CaptureRetention::oneDay, kNow, false, draft.id),
                  (CleanupResult{0, false}));
        EXPECT_TRUE(dir.exists(QStringLiteral("zz-imported.png")));
    }
}
