/*
 * Pins down how a Thought gets its title and how the manifest's JSON is written and read. Round
 * trips run encodeManifest into decodeManifest and compare the lists, while hand-written JSON
 * covers what older or foreign files may hold. Reading is all or nothing: a value of the wrong
 * kind fails the whole array, whereas an optional key that is missing or null gets a default. The
 * files key is the one an object cannot do without.
 */
#include "store/Manifest.h"
#include "store/Thought.h"

#include <QJsonDocument>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// A fixed time, passed to the decoder as the present, lets a defaulted created date be compared
// exactly.
const Date kNow{700000000.0};

Result<QList<Thought>> decode(const char* json) { return decodeManifest(QByteArray(json), kNow); }

}  // namespace

TEST(Thought, Titles) {
    // The title is the first line of the trimmed note. A blank note falls back on the files: two
    // or more give a count, a single name ending in lower-case .mp4 gives Recording, and anything
    // else, even no file, gives Screenshot. U+2028 ends a line just as a newline does.
    const struct {
        const char* note;
        QStringList files;
        const char* title;
    } cases[] = {
        {"", {}, "Screenshot"},
        {"", {"a.mp4"}, "Recording"},
        {"", {"a.MP4"}, "Screenshot"},
        {"", {"a.png"}, "Screenshot"},
        {"", {"a.png", "b.mp4"}, "2 captures"},
        {"", {"a", "b", "c"}, "3 captures"},
        {"\n\nFirst line\nSecond", {"a.png"}, "First line"},
        {"  \n \t\n", {"a.mp4"}, "Recording"},
        {"Title\u2028rest", {}, "Title"},
        {"  padded  \r\nnext", {}, "padded  "},  // only the ends of the whole note are trimmed
    };
    for (const auto& c : cases) {
        Thought t;
        t.note = QString::fromUtf8(c.note);
        t.files = c.files;
        EXPECT_EQ(t.title(), QString::fromUtf8(c.title)) << c.note;
    }
}

TEST(Manifest, RoundTripsEveryField) {
    Thought full;
    // Characters that JSON must escape stand beside ones that can go out as plain UTF-8. The space
    // after \x01 ends the hex escape, which would otherwise take in a following hex digit.
    full.note = QString::fromUtf8("quote \" backslash \\ tab\t line\n ctrl\x01 ’ 😀 \u2028");
    full.files = {QStringLiteral("a.png"), QStringLiteral("b.mp4")};
    full.voice = {QStringLiteral("m.wav")};
    full.bucket = ThoughtBucket::trash;
    // The many decimals fail the comparison if dates are written with too few digits.
    full.created = Date{123.456789012345};
    full.sharedAt = Date{200.25};
    full.trashedAt = Date{300.5};
    full.previousBucket = ThoughtBucket::shared;
    // No optional field is set here, so the list covers both the written and the left-out form of
    // those keys.
    Thought bare;
    bare.bucket = ThoughtBucket::draft;
    const QList<Thought> list{full, bare};

    const auto back = decodeManifest(encodeManifest(list), kNow);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.value(), list);
}

TEST(Manifest, HalfASurrogatePairSurvivesARewrite) {
    // As another program or an older build may leave it: escapes of lone surrogates in a name and a note.
    const QByteArray fixture = R"([{"files":["a\ud83d.png","\udc00b.mp4","c\ud83d\ude00.png"],"note":"half \udfff"}])";
    const auto read = decodeManifest(fixture, kNow);
    ASSERT_TRUE(read);
    const Thought& t = read->at(0);
    EXPECT_EQ(t.files.at(0), QStringLiteral("a") + QChar(0xd83d) + QStringLiteral(".png"));
    EXPECT_EQ(t.files.at(1), QChar(0xdc00) + QStringLiteral("b.mp4"));
    EXPECT_EQ(t.files.at(2), QString::fromUtf8("c😀.png"));
    EXPECT_EQ(t.note, QStringLiteral("half ") + QChar(0xdfff));

    const QByteArray rewritten = encodeManifest(*read);
    // UTF-8 has no form for a lone surrogate, so it has to go back out as an escape.
    EXPECT_TRUE(rewritten.contains(R"("a\ud83d.png")")) << rewritten.constData();
    EXPECT_TRUE(rewritten.contains("\"c\xf0\x9f\x98\x80.png\""));  // a whole pair is plain UTF-8
    // A question mark is a common replacement for what cannot be encoded; the fixture has none, so
    // one here would mean lost data.
    EXPECT_FALSE(rewritten.contains('?'));
    EXPECT_EQ(*decodeManifest(rewritten, kNow), *read);
}

TEST(Manifest, WritesOptionalKeysOnlyWhenSetAndNeverArchived) {
    Thought t;
    t.sharedAt = Date{5};
    t.bucket = ThoughtBucket::shared;
    const QJsonObject o = QJsonDocument::fromJson(encodeManifest({t})).array().at(0).toObject();
    EXPECT_TRUE(o.contains(QStringLiteral("sharedAt")));
    EXPECT_FALSE(o.contains(QStringLiteral("trashedAt")));
    EXPECT_FALSE(o.contains(QStringLiteral("previousBucket")));
    EXPECT_FALSE(o.contains(QStringLiteral("archived")));
    // Equal to its own upper-case form means no lower-case hex digits. The 36 characters are 32
    // digits and 4 hyphens, which leaves no room for the braces QUuid adds by default.
    EXPECT_EQ(o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("id")).toString().toUpper());
    EXPECT_EQ(o.value(QStringLiteral("id")).toString().size(), 36);
}

TEST(Manifest, LegacyArchivedKeyDecidesTheBucketOnlyWhenBucketIsMissing) {
    // Without a bucket, archived true means shared, and false, null or no key means shelf. With a
    // bucket the old key is not even checked for its type, so the string in the last object does
    // no harm; without one, a string there is refused.
    const auto r = decode(R"([{"files":[],"archived":true},{"files":[],"archived":false},{"files":[]},
        {"files":[],"archived":null},{"files":[],"bucket":"trash","archived":"not consulted"}])");
    ASSERT_TRUE(r);
    const QList<ThoughtBucket> buckets{ThoughtBucket::shared, ThoughtBucket::shelf, ThoughtBucket::shelf,
                                       ThoughtBucket::shelf, ThoughtBucket::trash};
    for (int i = 0; i < buckets.size(); ++i) EXPECT_EQ(r->at(i).bucket, buckets[i]) << i;
    // One rewrite moves an old entry to the new form: shared is now spelled out as the bucket.
    const QJsonObject written = QJsonDocument::fromJson(encodeManifest(r.value())).array().at(0).toObject();
    EXPECT_EQ(written.value(QStringLiteral("bucket")).toString(), QStringLiteral("shared"));
    EXPECT_FALSE(written.contains(QStringLiteral("archived")));
}

TEST(Manifest, AnObjectWithOnlyFilesGetsDefaults) {
    // The second object shows that null for id, note or revision is read like a missing key. Each
    // object gets an id of its own, not one shared by the whole read.
    const auto r = decode(R"([{"files":["a.png"]},{"files":["b.png"],"id":null,"note":null,"revision":null}])");
    ASSERT_TRUE(r);
    const Thought& t = r->at(0);
    EXPECT_FALSE(t.id.isNull());
    EXPECT_EQ(t.created, kNow);
    EXPECT_EQ(t.note, QString());
    EXPECT_TRUE(t.voice.isEmpty());
    EXPECT_EQ(t.bucket, ThoughtBucket::shelf);
    EXPECT_FALSE(t.sharedAt || t.trashedAt || t.previousBucket);
    EXPECT_FALSE(t.revision.isNull());
    EXPECT_NE(t.id, r->at(1).id);
}

TEST(Manifest, OneBadValueMakesTheWholeManifestUnreadable) {
    // Matching is strict. Bucket names are case-sensitive, a UUID in braces is refused though
    // QUuid itself can parse it, and true is no date. In the last entry a good object comes before
    // the 7, and still no partial list is returned.
    const char* bad[] = {
        "",
        "not json",
        "{}",
        R"({"files":[]})",
        R"([{"note":"no files"}])",
        R"([{"files":null}])",
        R"([{"files":"a.png"}])",
        R"([{"files":[1]}])",
        R"([{"files":[],"id":"not-a-uuid"}])",
        R"([{"files":[],"id":42}])",
        R"([{"files":[],"bucket":"Shelf"}])",
        R"([{"files":[],"bucket":"archive"}])",
        R"([{"files":[],"archived":"yes"}])",
        R"([{"files":[],"created":"yesterday"}])",
        R"([{"files":[],"sharedAt":true}])",
        R"([{"files":[],"previousBucket":"bin"}])",
        R"([{"files":[],"revision":"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"}])",
        R"([{"files":[],"voice":[null]}])",
        R"([{"files":[]}, 7])",
    };
    for (const char* json : bad) EXPECT_FALSE(decode(json)) << json;
}

TEST(Manifest, AcceptsLowerCaseUuidsAndIgnoresUnknownKeys) {
    const auto r = decode(R"([{"files":[],"id":"6f9619ff-8b86-d011-b42d-00cf4fc964ff","extra":{"x":1}}])");
    ASSERT_TRUE(r);
    // QUuid compares by value, so the lower-case spelling in the file is equal to the upper-case
    // one the writer uses.
    EXPECT_EQ(r->at(0).id, QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF")));
}
