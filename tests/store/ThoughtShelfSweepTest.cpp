/*
 * Checks what the cleanup sweep deletes from a store folder and what it must leave alone. The
 * tests lay out files with chosen ages, describe the thoughts and settings in a Sweep, run it and
 * look at what is left on disk. Several rules meet here: files of expired thoughts go whatever
 * their age, files nobody owns go once they are old enough, renders go unless something protects
 * them, and export folders go by their own date and the retention period. Names held by a writer
 * or listed by the store late override these. File dates and the sweep's clock both derive from
 * kNow, which makes exact age limits testable.
 */
#include "StoreTestShelf.h"

#include "platform/Uuid.h"
#include "store/HeldFolder.h"
#include "support/FileAge.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace glimmet;

namespace {

// Cut to whole seconds and fixed for the whole run, so that a file dated 600 seconds back is
// exactly that old to the sweep. With a running clock the rows at 599 and 600 seconds would drift
// over the limit.
const Date kNow = Date::fromUnixSeconds(std::floor(Date::now().unixSeconds()));

// Holds the arguments of one sweep with harmless defaults, so a test sets only what it is about.
// With nothing set, no thought owns any file, and every plain file of the folder that is old
// enough counts as an orphan.
struct Sweep {
    QList<Thought> expired;
    QList<Thought> live;
    QList<Thought> pending;
    // Capture names whose renders are being prepared; these keep their renders even when the
    // render cache is cleared.
    QSet<QString> preparing;
    CaptureRetention retention = CaptureRetention::sevenDays;
    bool clearRenderCache = false;
    // With null the sweep can't know what is being written and has only the age of a file to go
    // by.
    const ActiveWriters* writers = nullptr;
    // Names the store took in after the lists above were copied. Null means that there is nothing
    // further to ask.
    const ListedNames* listed = nullptr;
    Date now = kNow;

    CleanupResult run(const TempFolder& dir) const {
        // Starts from a count of 7 rather than 0, so that a sweep that resets the count is noticed
        // as well as one that adds to it.
        CleanupResult result{7, false};
        ThoughtShelf::sweepExpiredFiles(HeldFolder(dir.path()), dir.path(), expired, live, pending, preparing,
                                        retention, now, clearRenderCache, result, writers, listed);
        EXPECT_EQ(result.removedThoughts, 7);  // the sweep never counts
        return result;
    }
};

// The date is set after the content, because writing would bring it back to the present. Files
// made with a plain dir.write are new and so too young to go as orphans.
void writeAged(const TempFolder& dir, const QString& name, double secondsAgo, const QByteArray& content = "x") {
    dir.write(name, content);
    ASSERT_TRUE(setModified(dir.file(name), kNow.plus(-secondsAgo)));
}

// The folder is named after the thought's revision and not after its files, so a test needs the
// very thought it hands to the sweep to find it.
QString exportFolder(const Thought& t) { return QStringLiteral("Shared/") + uuidText(t.revision); }

}  // namespace

TEST(ExpiredFileSweep, AnExpiredThoughtLosesEveryWorkingFile) {
    TempFolder dir;
    const Thought gone = makeThought(ThoughtBucket::shared, {QStringLiteral("a1.png")}, {QStringLiteral("memo.wav")});
    const Thought other = makeThought(ThoughtBucket::shelf, {QStringLiteral("a1.png2")});
    dir.write(QStringLiteral("a1.png"), "png");
    dir.write(QStringLiteral("a1.json"), sidecarWithVoices({QStringLiteral("a1-voice-1.wav")}));
    dir.write(QStringLiteral("a1.png.mp4"), "movie");
    dir.write(QStringLiteral("a1-voice-1.wav"), "take");
    dir.write(QStringLiteral("memo.wav"), "memo");
    dir.write(QStringLiteral("Rendered/a1.png"), "r");
    dir.write(QStringLiteral("Rendered/a1.png-") + uuidText(QUuid::createUuid()) + QStringLiteral(".mp4"), "r");
    // This name also begins with a1.png, but belongs to the capture a1.png2. A bare prefix match
    // would take it; the render of a1.png has to be followed by a dash.
    dir.write(QStringLiteral("Rendered/a1.png2-x.mp4"), "r");
    dir.write(exportFolder(gone) + QStringLiteral("/a1.png"), "copy");
    dir.write(QStringLiteral("a1.png2"), "other");

    Sweep sweep;
    sweep.expired = {gone};
    sweep.live = {other};
    // The files were written just now, so their going shows that an expired thought's files don't
    // wait for the orphan age.
    const CleanupResult result = sweep.run(dir);
    EXPECT_FALSE(result.failed);
    for (const char* name : {"a1.png", "a1.json", "a1.png.mp4", "a1-voice-1.wav", "memo.wav", "Rendered/a1.png"})
        EXPECT_FALSE(dir.exists(QLatin1String(name))) << name;
    EXPECT_EQ(QDir(dir.file(QStringLiteral("Rendered"))).entryList(QDir::Files),
              QStringList{QStringLiteral("a1.png2-x.mp4")});
    EXPECT_FALSE(dir.exists(exportFolder(gone)));
    EXPECT_TRUE(dir.exists(QStringLiteral("a1.png2")));
}

TEST(ExpiredFileSweep, NarrationBehindAnUnreadableSidecarGoesOnlyOnceItIsAnOldOrphan) {
    TempFolder dir;
    const Thought gone = makeThought(ThoughtBucket::trash, {QStringLiteral("a.png")});
    dir.write(QStringLiteral("a.png"), "png");
    dir.write(QStringLiteral("a.json"), "{broken");
    // With the sidecar broken, the sweep can't learn which takes belonged to the thought. They
    // fall under the orphan rule instead: at 600 seconds the first goes, at 599 the second stays
    // until a later sweep.
    writeAged(dir, QStringLiteral("a-voice-old.wav"), 600);
    writeAged(dir, QStringLiteral("a-voice-new.wav"), 599);
    Sweep sweep;
    sweep.expired = {gone};
    const CleanupResult result = sweep.run(dir);
    EXPECT_FALSE(result.failed);
    EXPECT_FALSE(dir.exists(QStringLiteral("a.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("a.json")));
    EXPECT_FALSE(dir.exists(QStringLiteral("a-voice-old.wav")));
    EXPECT_TRUE(dir.exists(QStringLiteral("a-voice-new.wav")));
}

// Folders this large are walked by several threads at once: every thought, early or late in the list,
// live or pending, keeps its files, and every old orphan goes.
TEST(ExpiredFileSweep, ALargeFolderKeepsWhatEveryThoughtOwnsAndLosesEveryOrphan) {
    TempFolder dir;
    constexpr int kThoughts = 600, kOrphans = 700;
    Sweep sweep;
    sweep.retention = CaptureRetention::forever;
    sweep.now = kNow.plus(86400);  // everything here is a day old by then
    QStringList kept{QStringLiteral("Shelf.json")};
    dir.write(kept.first(), "{}");
    // Writes a capture with its sidecar and one take, notes all three as kept, and returns the
    // thought that owns them. The thought lists only the capture, so the take survives only if the
    // sweep reads the sidecar.
    const auto capture = [&](const QString& base) {
        const QString take = base + QStringLiteral("-voice-1.wav");
        dir.write(base + QStringLiteral(".png"), "png");
        dir.write(base + QStringLiteral(".json"), sidecarWithVoices({take}));
        dir.write(take, "take");
        kept << base + QStringLiteral(".png") << base + QStringLiteral(".json") << take;
        return makeThought(ThoughtBucket::shelf, {base + QStringLiteral(".png")});
    };
    for (int i = 0; i < kThoughts; ++i) sweep.live.append(capture(QStringLiteral("c%1").arg(i)));
    sweep.pending.append(capture(QStringLiteral("p")));
    // The last thought's sidecar cannot be read: its takes are kept by their prefix.
    dir.write(QStringLiteral("c599.json"), "{broken");
    // No sidecar ever named this take. It is kept because its name starts with c599-voice-, the
    // stem of a live capture whose sidecar can't be read.
    dir.write(QStringLiteral("c599-voice-2.wav"), "take");
    kept << QStringLiteral("c599-voice-2.wav");
    for (int j = 0; j < kOrphans; ++j) dir.write(QStringLiteral("stray-%1.tmp").arg(j), "x");

    EXPECT_FALSE(sweep.run(dir).failed);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted before comparing, as the kept names were gathered in the order of
    // writing. Comparing the whole folder catches a file too many as well as one too few.
    left.sort();
    kept.sort();
    EXPECT_EQ(left, kept);
}

TEST(ExpiredFileSweep, OrphansGoAtTenMinutesOld) {
    // The limit itself is already old enough: 600 seconds goes and 599 stays.
    const std::pair<double, bool> rows[] = {{599, true}, {600, false}, {601, false}, {86400, false}};
    for (const auto& [age, stays] : rows) {
        TempFolder dir;
        writeAged(dir, QStringLiteral("stray.png"), age);
        Sweep{}.run(dir);
        EXPECT_EQ(dir.exists(QStringLiteral("stray.png")), stays) << age;
    }
}

TEST(ExpiredFileSweep, NeverTakesTheManifestHiddenFilesFoldersOrLinksAsOrphans) {
    TempFolder dir;
    writeAged(dir, QStringLiteral("Shelf.json"), 1e6);
    writeAged(dir, QStringLiteral(".directory"), 1e6);
    writeAged(dir, QStringLiteral("Folder/inside.png"), 1e6);
    // The folder gets its old date last, because creating a file inside it renews the date.
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("Folder")), kNow.plus(-1e6)));
    writeAged(dir, QStringLiteral("target.png"), 1);
    QFile::link(dir.file(QStringLiteral("target.png")), dir.file(QStringLiteral("link.png")));
    // The date has to land on the link and not on the file it points to. target.png is owned by no
    // thought and survives only because it is one second old.
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("link.png")), kNow.plus(-1e6)));
    EXPECT_FALSE(Sweep{}.run(dir).failed);
    for (const char* name : {"Shelf.json", ".directory", "Folder/inside.png", "link.png", "target.png"})
        EXPECT_TRUE(dir.exists(QLatin1String(name))) << name;
}

TEST(ExpiredFileSweep, LiveAndPendingThoughtsKeepTheirFilesHoweverOld) {
    TempFolder dir;
    const Thought live = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")}, {QStringLiteral("memo.wav")});
    const Thought broken = makeThought(ThoughtBucket::shared, {QStringLiteral("b.mp4")});
    const Thought pending = makeThought(ThoughtBucket::trash, {QStringLiteral("c.png")});
    for (const char* name :
         {"a.png", "a.png.mp4", "a-voice-1.wav", "memo.wav", "b.mp4", "b-voice-2.wav", "c.png", "c.json", "b.mp4.mp4"})
        writeAged(dir, QLatin1String(name), 1e6);
    writeAged(dir, QStringLiteral("a.json"), 1e6, sidecarWithVoices({QStringLiteral("a-voice-1.wav")}));
    // With this sidecar unreadable, b-voice-2.wav can't be matched by name and is kept by its
    // prefix. For a.png the take is kept because the sidecar names it.
    writeAged(dir, QStringLiteral("b.json"), 1e6, "not json");
    writeAged(dir, QStringLiteral("stray.wav"), 1e6);
    Sweep sweep;
    sweep.live = {live, broken};
    sweep.pending = {pending};
    EXPECT_FALSE(sweep.run(dir).failed);
    for (const char* name : {"a.png", "a.json", "a.png.mp4", "a-voice-1.wav", "memo.wav", "b.mp4", "b.json",
                             "b-voice-2.wav", "b.mp4.mp4", "c.png", "c.json"})
        EXPECT_TRUE(dir.exists(QLatin1String(name))) << name;
    // The one file without an owner must go, which shows that the sweep did run and didn't keep
    // everything.
    EXPECT_FALSE(dir.exists(QStringLiteral("stray.wav")));
}

TEST(ExpiredFileSweep, RendersStayOnlyWhileSomethingProtectsThem) {
    struct Row {
        bool clearRenderCache;
        const char* render;
        bool stays;
    };
    // A render is tied to a capture when its name equals the capture's or goes on with a dash, so
    // live.mp4x has no owner. Clearing the cache drops the protection of live thoughts, but not
    // that of pending ones or of captures being prepared. Hidden files are not spared here, unlike
    // in the main folder.
    const Row rows[] = {
        {false, "live.mp4-OLDREV.mp4", true}, {false, "live.mp4", true},
        {false, "stray.mp4-X.mp4", false},    {false, ".hidden", false},
        {false, "live.mp4x", false},          {true, "live.mp4-OLDREV.mp4", false},
        {true, "pending.mp4-R.mp4", true},    {true, "busy.mp4-R.mp4", true},
        {false, "pending.mp4", true},         {true, "stray", false},
    };
    for (const Row& row : rows) {
        TempFolder dir;
        // The render is brand new in each row, so age plays no part: an unprotected one goes at
        // once.
        dir.write(QStringLiteral("Rendered/") + QLatin1String(row.render), "r");
        Sweep sweep;
        sweep.live = {makeThought(ThoughtBucket::shelf, {QStringLiteral("live.mp4")})};
        sweep.pending = {makeThought(ThoughtBucket::trash, {QStringLiteral("pending.mp4")})};
        sweep.preparing = {QStringLiteral("busy.mp4")};
        sweep.clearRenderCache = row.clearRenderCache;
        sweep.run(dir);
        EXPECT_EQ(dir.exists(QStringLiteral("Rendered/") + QLatin1String(row.render)), row.stays)
            << row.render << " clear=" << row.clearRenderCache;
        // Only the contents are cleared; the folder itself stays even when its last file goes.
        EXPECT_TRUE(dir.exists(QStringLiteral("Rendered")));
    }
}

TEST(ExpiredFileSweep, ExportFoldersAgeOutAfterTheRetentionPeriod) {
    struct Row {
        CaptureRetention retention;
        ThoughtBucket bucket;
        bool pending;
        double age;
        bool stays;
    };
    // The age must pass the period, not just reach it: seven days are 604800 seconds, so that age
    // stays and 604801 goes. This differs from orphans, which go at the limit itself. Exports of
    // shelf, draft and pending thoughts stay however old they are.
    const Row rows[] = {
        {CaptureRetention::sevenDays, ThoughtBucket::shared, false, 604801, false},
        {CaptureRetention::sevenDays, ThoughtBucket::shared, false, 604800, true},
        {CaptureRetention::sevenDays, ThoughtBucket::shared, false, 604799, true},
        {CaptureRetention::oneDay, ThoughtBucket::trash, false, 86401, false},
        {CaptureRetention::oneDay, ThoughtBucket::trash, false, 86400, true},
        {CaptureRetention::thirtyDays, ThoughtBucket::shared, false, 2592001, false},
        {CaptureRetention::thirtyDays, ThoughtBucket::shared, false, 2592000, true},
        {CaptureRetention::oneDay, ThoughtBucket::shelf, false, 1e8, true},
        {CaptureRetention::oneDay, ThoughtBucket::draft, false, 1e8, true},
        {CaptureRetention::oneDay, ThoughtBucket::shared, true, 1e8, true},
        {CaptureRetention::forever, ThoughtBucket::shared, false, 1e8, true},
    };
    for (const Row& row : rows) {
        TempFolder dir;
        const Thought t = makeThought(row.bucket, {QStringLiteral("a.png")});
        dir.write(QStringLiteral("a.png"), "png");
        // The copy inside is new while the folder is given the age of the row, so the rows pass
        // only if the folder's own date decides. It is set after the copy, since adding a file
        // renews it.
        writeAged(dir, exportFolder(t) + QStringLiteral("/a.png"), 0);
        ASSERT_TRUE(setModified(dir.file(exportFolder(t)), kNow.plus(-row.age)));
        writeAged(dir, QStringLiteral("Shared/stray.png"), 1);  // a stray entry with no thought
        Sweep sweep;
        (row.pending ? sweep.pending : sweep.live) = {t};
        sweep.retention = row.retention;
        sweep.run(dir);
        EXPECT_EQ(dir.exists(exportFolder(t)), row.stays)
            << retentionRawValue(row.retention).toStdString() << " age " << row.age;
        EXPECT_TRUE(dir.exists(QStringLiteral("Shared/stray.png")));
    }
}

TEST(ExpiredFileSweep, ForeverStillRemovesTheExportFolderOfAnExpiredThought) {
    TempFolder dir;
    const Thought gone = makeThought(ThoughtBucket::shared, {QStringLiteral("a.png")});
    writeAged(dir, exportFolder(gone) + QStringLiteral("/a.png"), 0);
    // This folder belongs to no thought in the lists, and only the retention period could remove
    // it. Set to forever it stays, although it is far older than thirty days.
    writeAged(dir, QStringLiteral("Shared/OLD/a.png"), 0);
    ASSERT_TRUE(setModified(dir.file(QStringLiteral("Shared/OLD")), kNow.plus(-1e8)));
    Sweep sweep;
    sweep.expired = {gone};
    sweep.retention = CaptureRetention::forever;
    sweep.run(dir);
    EXPECT_FALSE(dir.exists(exportFolder(gone)));
    EXPECT_TRUE(dir.exists(QStringLiteral("Shared/OLD/a.png")));
}

TEST(ExpiredFileSweep, MissingFoldersAndFilesAreNoFailure) {
    TempFolder dir;
    Sweep sweep;
    // Files that are already gone count as removed, since the wanted state is reached. The name
    // with a path in it isn't bare and mustn't turn the run into a failure either.
    sweep.expired = {makeThought(ThoughtBucket::trash, {QStringLiteral("gone.png"), QStringLiteral("../x.png")},
                                 {QStringLiteral("gone.wav")})};
    EXPECT_FALSE(sweep.run(dir).failed);
    TempFolder empty;
    CleanupResult result;
    const QString nothing = empty.file(QStringLiteral("nothing"));
    // Called directly, as Sweep::run takes an existing TempFolder. Even the store folder is
    // missing here, and that too is no failure.
    ThoughtShelf::sweepExpiredFiles(HeldFolder(nothing), nothing, sweep.expired, {}, {}, {}, CaptureRetention::oneDay,
                                    kNow, true, result, nullptr);
    EXPECT_FALSE(result.failed);
}

TEST(ExpiredFileSweep, NeverFollowsALinkStandingInPlaceOfASubFolder) {
    TempFolder dir;
    TempFolder outside;
    const Thought gone = makeThought(ThoughtBucket::shared, {QStringLiteral("a.png")});
    // Each of these would be due if the links were followed: the folder by its expired revision,
    // the render by its capture and the cleared cache, and the last file by having no owner.
    writeAged(outside, uuidText(gone.revision) + QStringLiteral("/copy.png"), 1e8);
    writeAged(outside, QStringLiteral("a.png-R.mp4"), 1e8);
    writeAged(outside, QStringLiteral("old"), 1e8);
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Shared"))));
    ASSERT_TRUE(QFile::link(outside.path(), dir.file(QStringLiteral("Rendered"))));
    Sweep sweep;
    sweep.expired = {gone};
    sweep.retention = CaptureRetention::oneDay;
    sweep.clearRenderCache = true;
    sweep.run(dir);
    EXPECT_TRUE(outside.exists(uuidText(gone.revision) + QStringLiteral("/copy.png")));
    EXPECT_TRUE(outside.exists(QStringLiteral("a.png-R.mp4")));
    EXPECT_TRUE(outside.exists(QStringLiteral("old")));
}

TEST(ExpiredFileSweep, NeverDeletesWhatAWriterHolds) {
    TempFolder dir;
    const auto writers = ActiveWriters::create();
    const Thought gone = makeThought(ThoughtBucket::trash, {QStringLiteral("re.mp4")});
    writeAged(dir, QStringLiteral("incoming.mp4.partial"), 1e6);
    writeAged(dir, QStringLiteral("re.mp4"), 1e6);
    writeAged(dir, QStringLiteral("Rendered/x.mp4-R.mp4"), 0);
    writeAged(dir, QStringLiteral("Shared/REV/copy.png"), 1e8);
    // The holds are kept in named variables so that they last through the sweep; a hold that is
    // dropped gives the name free again. Names in a subfolder are held by their path relative to
    // the store folder.
    const auto partial = writers->hold(QStringLiteral("incoming.mp4.partial"));
    const auto reused = writers->hold(QStringLiteral("re.mp4"));
    const auto render = writers->hold(QStringLiteral("Rendered/x.mp4-R.mp4"));
    const auto copy = writers->hold(QStringLiteral("Shared/REV/copy.png"));
    Sweep sweep;
    // Being expired isn't enough to take re.mp4 either. A writer that is filling the same name
    // again comes before the thought that used to own it.
    sweep.expired = {gone};
    sweep.writers = writers.get();
    sweep.run(dir);
    for (const char* name : {"incoming.mp4.partial", "re.mp4", "Rendered/x.mp4-R.mp4", "Shared/REV/copy.png"})
        EXPECT_TRUE(dir.exists(QLatin1String(name))) << name;
}

// What the store's lists took in after the sweep's snapshots is kept; the lists handed over last are
// what counts, so a name that left them again is an orphan like any other.
TEST(ExpiredFileSweep, KeepsWhatTheStoreListedAfterItsSnapshots) {
    const Thought filed = makeThought(ThoughtBucket::shelf, {QStringLiteral("late.png")}, {QStringLiteral("memo.m4a")});
    const Thought trashed = makeThought(ThoughtBucket::trash, {QStringLiteral("undo.mp4")});
    // The Sweep below gets no thoughts at all, so whatever is kept in a case is kept through the
    // listed names alone.
    const struct {
        const char* lists;
        QList<QList<Thought>> published;  // live and pending, in turn
        QStringList kept;
        QStringList gone;
    } cases[] = {
        {"nothing handed over", {}, {}, {"late.png", "late.json", "memo.m4a", "undo.mp4"}},
        {"a thought filed", {{filed}, {}}, {"late.png", "late.json", "late.png.mp4", "memo.m4a"}, {"undo.mp4"}},
        {"one in the undo window", {{}, {trashed}}, {"undo.mp4", "undo.json"}, {"late.png", "memo.m4a"}},
        {"filed, then gone again", {{filed}, {}, {}, {}}, {}, {"late.png", "late.json", "memo.m4a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lists);
        TempFolder dir;
        for (const char* name : {"late.png", "late.json", "late.png.mp4", "memo.m4a", "undo.mp4", "undo.json"})
            writeAged(dir, QLatin1String(name), 1e6);
        ListedNames listed;
        // Takes the lists two at a time, live and then pending. The last case publishes twice,
        // {filed} with {} and then {} with {}, so only the empty second pair may count.
        for (qsizetype i = 0; i + 1 < c.published.size(); i += 2) {
            listed.publish(c.published.at(i), c.published.at(i + 1));
            // A sweep that asked in between has built the names of the earlier lists.
            listed.contains(QStringLiteral("x"));
        }
        Sweep sweep;
        sweep.listed = &listed;
        EXPECT_EQ(sweep.run(dir), (CleanupResult{7, false}));
        for (const QString& name : c.kept) EXPECT_TRUE(dir.exists(name)) << name.toStdString();
        for (const QString& name : c.gone) EXPECT_FALSE(dir.exists(name)) << name.toStdString();
    }
}

TEST(ExpiredFileSweep, TakesTheStrayTemporariesOfCopiesCutShortFromExportFoldersThatStay) {
    const Thought kept = makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")});
    // The folder belongs to a shelf thought and so stays itself, which leaves the sweep to judge
    // the single files in it.
    const QString folder = exportFolder(kept) + u'/';
    const QString stray = folder + QStringLiteral(".0F2C1E4A-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial");
    const QString fresh = folder + QStringLiteral(".1A2B3C4D-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial");
    const QString held = folder + QStringLiteral(".2B3C4D5E-5B6D-4E7F-8A9B-0C1D2E3F4A5B.partial");
    const QString copy = folder + QStringLiteral("Glim-0A3C2A49-01.png");
    // Hidden and ending in .partial, but without a UUID between the dots. It isn't taken for a
    // temporary of a copy and stays at any age.
    const QString lookalike = folder + QStringLiteral(".copy.partial");
    struct Case {
        const char* what;
        bool withWriters;
        QStringList gone;
    };
    // The same files are judged in two ways. With the writers, fresh goes although it is new,
    // since nobody holds it, and held stays. Without them age decides: stray at 601 seconds and
    // held at 1e6 go, and fresh stays.
    const Case cases[] = {
        // The writers tell what is still being filled, whatever its age.
        {"with the writers", true, {stray, fresh}},
        // Without them only what no copy has touched for the orphan age.
        {"without the writers", false, {stray, held}},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const auto writers = ActiveWriters::create();
        writeAged(dir, QStringLiteral("a.png"), 1e6);
        writeAged(dir, stray, 601);
        writeAged(dir, fresh, 0);
        writeAged(dir, held, 1e6);
        writeAged(dir, copy, 1e6);
        writeAged(dir, lookalike, 1e6);
        // The name is held in both cases, but in the second the sweep isn't told about the writers
        // and so can't see it.
        const auto holding = writers->hold(held);
        Sweep sweep;
        sweep.live = {kept};
        if (c.withWriters) sweep.writers = writers.get();
        EXPECT_FALSE(sweep.run(dir).failed) << c.what;
        for (const QString& name : {stray, fresh, held, copy, lookalike})
            EXPECT_EQ(dir.exists(name), !c.gone.contains(name)) << c.what << " " << name.toStdString();
    }
}

// A writer on its own thread keeps filling an old-dated file while sweeps run: none of them may take it,
// and the first sweep after the writer lets go does.
TEST(ExpiredFileSweep, AFileBeingWrittenDuringASweepSurvives) {
    TempFolder dir;
    const auto writers = ActiveWriters::create();
    const QString name = QStringLiteral("import.mp4");
    std::atomic<bool> held{false};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Taken before the file is created, so there is no moment in which the file exists
        // unprotected. It is released when the thread function ends.
        auto lease = writers->hold(name);
        QFile file(dir.file(name));
        file.open(QIODevice::WriteOnly);
        held = true;
        while (!stop) {
            file.write(QByteArray(4096, 'v'));
            file.flush();
            setModified(dir.file(name), kNow.plus(-3600));  // a copy keeps its source's date
        }
    });
    while (!held) std::this_thread::yield();
    Sweep sweep;
    sweep.writers = writers.get();
    for (int i = 0; i < 200; ++i) {
        sweep.run(dir);
        ASSERT_TRUE(dir.exists(name)) << "sweep " << i;
    }
    stop = true;
    // Once the thread has ended, its hold is gone as well. The file, dated an hour back, is then
    // an ordinary orphan for the last sweep.
    writer.join();
    sweep.run(dir);
    EXPECT_FALSE(dir.exists(name));
}

TEST(ExpiredFileSweep, AFailedRemovalSetsFailedAndTheSweepGoesOn) {
    TempFolder dir;
    // A name longer than any file system allows fails to go for a reason other than being missing.
    const Thought gone = makeThought(ThoughtBucket::trash, {QStringLiteral("a.png")}, {QString(300, u'x')});
    dir.write(QStringLiteral("a.png"), "x");
    writeAged(dir, QStringLiteral("stray.png"), 1e6);
    Sweep sweep;
    sweep.expired = {gone};
    // The failure is only noted in the result. It may stop neither the removal of the thought's
    // other files nor the pass over the orphans.
    EXPECT_TRUE(sweep.run(dir).failed);
    EXPECT_FALSE(dir.exists(QStringLiteral("a.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("stray.png")));
}

TEST(ExpiredFileSweep, AnExpiredCaptureNamedLikeTheManifestLeavesItAlone) {
    // All three have the stem Shelf, so the usual way to a sidecar, as from a.png to a.json, would
    // lead to Shelf.json. That is the manifest, and removing it would lose the list of all
    // thoughts.
    for (const char* capture : {"Shelf", "Shelf.png", "Shelf.mp4"}) {
        TempFolder dir;
        writeAged(dir, QStringLiteral("Shelf.json"), 1e6, R"([{"files":["a.png"]}])");
        writeAged(dir, QLatin1String(capture), 1e6);
        writeAged(dir, QStringLiteral("a.png"), 1e6);
        Sweep sweep;
        sweep.expired = {makeThought(ThoughtBucket::trash, {QLatin1String(capture)})};
        sweep.live = {makeThought(ThoughtBucket::shelf, {QStringLiteral("a.png")})};
        EXPECT_FALSE(sweep.run(dir).failed);
        EXPECT_FALSE(dir.exists(QLatin1String(capture))) << capture;
        EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray(R"([{"files":["a.png"]}])")) << capture;
        EXPECT_TRUE(dir.exists(QStringLiteral("a.png"))) << capture;
    }
}

TEST(ExpiredFileSweep, SidecarVoiceNamesThatAreNotBareDeleteNothing) {
    TempFolder dir;
    const Thought gone = makeThought(ThoughtBucket::trash, {QStringLiteral("a.png")});
    const Thought kept = makeThought(ThoughtBucket::shelf, {QStringLiteral("b.png")});
    dir.write(QStringLiteral("a.png"), "png");
    // Both odd names end in b.png, the file of a live thought. They must be skipped as a whole and
    // not cut down to their last part, while the proper name next to them still takes effect.
    dir.write(QStringLiteral("a.json"), sidecarWithVoices({QStringLiteral("x/b.png"), QStringLiteral("../b.png"),
                                                           QStringLiteral("a-voice-1.wav")}));
    dir.write(QStringLiteral("a-voice-1.wav"), "take");
    dir.write(QStringLiteral("b.png"), "kept");
    Sweep sweep;
    sweep.expired = {gone};
    sweep.live = {kept};
    EXPECT_FALSE(sweep.run(dir).failed);
    EXPECT_TRUE(dir.exists(QStringLiteral("b.png")));
    EXPECT_FALSE(dir.exists(QStringLiteral("a-voice-1.wav")));
}

TEST(ExpiredFileSweep, ASidecarSetAsideUnreadKeepsItsCapturesTakes) {
    TempFolder dir;
    const Thought live = makeThought(ThoughtBucket::draft, {QStringLiteral("a.png")});
    dir.write(QStringLiteral("a.png"), "png");
    // The current sidecar is readable and names no takes, so by itself it gives a-voice-old.wav no
    // protection. Only the unreadable one beside it does, by keeping everything that starts with
    // a-voice-.
    dir.write(QStringLiteral("a.json"), sidecarWithVoices({}));
    writeAged(dir, QStringLiteral("a.json.unreadable"), 3600, "{broken");
    writeAged(dir, QStringLiteral("a-voice-old.wav"), 3600);
    // Just as old, but the file set aside belongs to a and guards only that capture's takes.
    writeAged(dir, QStringLiteral("b-voice-old.wav"), 3600);
    Sweep sweep;
    sweep.live = {live};
    EXPECT_FALSE(sweep.run(dir).failed);
    EXPECT_TRUE(dir.exists(QStringLiteral("a.json.unreadable")));
    EXPECT_TRUE(dir.exists(QStringLiteral("a-voice-old.wav")));
    EXPECT_FALSE(dir.exists(QStringLiteral("b-voice-old.wav")));
    // Once it is gone, so is the protection.
    QFile::remove(dir.file(QStringLiteral("a.json.unreadable")));
    EXPECT_FALSE(sweep.run(dir).failed);
    EXPECT_FALSE(dir.exists(QStringLiteral("a-voice-old.wav")));
}
