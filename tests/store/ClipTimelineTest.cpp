/*
 * Exercises the timeline stored as a JSON sidecar next to a capture: encoding and decoding in
 * memory, saving and loading by media path, and the visibility of marks over time. Qt's own JSON
 * classes serve as the reference for both directions, so the custom reader and writer are held to
 * what they accept and produce. Saves also advance a shared generation counter, which the tests
 * compare with a value taken just before, since earlier saves in the process have already moved
 * it.
 */
#include "store/ClipTimeline.h"

#include "support/FifoGuard.h"
#include "support/TempFolder.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace glimmet;

namespace {

// Builds a mark with one sample for each time. The points step right by about 0.1 from x = 0.1, so
// samples differ in position and a lost or swapped one shows up in a comparison.
ClipTimeline::Mark mark(std::initializer_list<double> times, std::optional<double> end = std::nullopt) {
    ClipTimeline::Mark m;
    double x = 0.1;
    for (double t : times) {
        m.samples.append({QPointF(x, 0.5), t});
        x += 0.1;
    }
    m.end = end;
    return m;
}

// A timeline with each optional field set, so a round trip that drops one cannot pass.
ClipTimeline full() {
    ClipTimeline t;
    t.trimStart = 0.25;
    t.trimEnd = 9.75;
    t.holds = QList<ClipTimeline::Hold>{{1.5, 2.0}};
    t.freezes = QList<ClipTimeline::Hold>{{3.0, 0.1}, {4.0, 0.2}};
    t.liveDuration = 12.345678901234;
    t.revision = QUuid::fromString(QStringLiteral("6f9619ff-8b86-d011-b42d-00cf4fc964ff"));
    // 0.30000000000000004 is the double next to 0.3 and needs 17 digits to be written; a shorter
    // output would read back as another number.
    t.marks = {mark({0.1, 0.2, 0.30000000000000004}, 5.0), mark({7.0})};
    t.voice = {{0.5, QStringLiteral("a-voice-6F9619FF-8B86-D011-B42D-00CF4FC964FF.wav")}};
    return t;
}

Result<ClipTimeline> decode(const char* json) { return ClipTimeline::decode(QByteArray(json)); }

}  // namespace

TEST(ClipTimeline, TheEmptyTimelineIsJustMarksAndVoice) {
    const auto bytes = ClipTimeline{}.encode();
    ASSERT_TRUE(bytes);
    // Marks and voice are written even when empty, because the reader requires both keys; unset
    // optional fields leave no key.
    EXPECT_EQ(QJsonDocument::fromJson(*bytes).object(), QJsonDocument::fromJson(R"({"marks":[],"voice":[]})").object());
    EXPECT_FALSE(bytes->contains(' '));
    const auto back = ClipTimeline::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, ClipTimeline{});
}

TEST(ClipTimeline, RoundTripKeepsEveryValue) {
    const ClipTimeline t = full();
    const auto bytes = t.encode();
    ASSERT_TRUE(bytes);
    const auto back = ClipTimeline::decode(*bytes);
    ASSERT_TRUE(back) << back.failure().message.toStdString();
    EXPECT_EQ(*back, t);
    EXPECT_TRUE(bytes->contains(R"("revision":"6F9619FF-8B86-D011-B42D-00CF4FC964FF")"));
    // Full precision must not turn 0.1 into a long run of digits: the shortest text that reads
    // back the same is expected.
    EXPECT_TRUE(bytes->contains(R"("point":[0.1,0.5])"));
}

// An empty list and an absent one are different values and must stay so through a save, although
// neither alters the picture.
TEST(ClipTimeline, EmptyHoldsStayPresentAndNeedNoRender) {
    ClipTimeline t;
    t.holds = QList<ClipTimeline::Hold>{};
    t.freezes = QList<ClipTimeline::Hold>{};
    const auto back = ClipTimeline::decode(*t.encode());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->holds.has_value());
    EXPECT_TRUE(back->freezes.has_value());
    EXPECT_FALSE(back->needsRender());
}

TEST(ClipTimeline, NeedsRenderOnlyForWhatChangesThePicture) {
    struct Case {
        const char* name;
        std::function<void(ClipTimeline&)> change;
        bool needsRender;
    };
    // The presence of a trim is enough, so a trim start of 0 counts. The live duration and the
    // revision only describe the capture and do not count.
    const Case cases[] = {
        {"nothing", [](ClipTimeline&) {}, false},
        {"live duration and revision",
         [](ClipTimeline& t) {
             t.liveDuration = 3;
             t.revision = QUuid::createUuid();
         },
         false},
        {"trim start", [](ClipTimeline& t) { t.trimStart = 0; }, true},
        {"trim end", [](ClipTimeline& t) { t.trimEnd = 4; }, true},
        {"a voice segment",
         [](ClipTimeline& t) {
             t.voice = {{0, QStringLiteral("v.wav")}};
         },
         true},
        {"a mark", [](ClipTimeline& t) { t.marks = {mark({0})}; }, true},
        {"a hold",
         [](ClipTimeline& t) {
             t.holds = QList<ClipTimeline::Hold>{{1, 1}};
         },
         true},
        {"a freeze",
         [](ClipTimeline& t) {
             t.freezes = QList<ClipTimeline::Hold>{{1, 1}};
         },
         true},
    };
    for (const Case& c : cases) {
        // A new timeline for each case keeps one change from hiding the effect of the next.
        ClipTimeline t;
        c.change(t);
        EXPECT_EQ(t.needsRender(), c.needsRender) << c.name;
    }
}

TEST(ClipTimeline, DocumentsThatDoNotDecode) {
    // Beside broken JSON, the list covers a required key missing or null, a value of the wrong
    // type, a point that is an object or has fewer than two numbers, and a revision that is no
    // UUID. A single bad field fails the whole document instead of falling back to a default.
    const char* bad[] = {
        "",
        "not json",
        "[]",
        "{}",
        R"({"marks":[]})",
        R"({"voice":[]})",
        R"({"marks":null,"voice":[]})",
        R"({"marks":{},"voice":[]})",
        R"({"marks":[{"samples":[{"point":{"x":0.1,"y":0.2},"time":0}]}],"voice":[]})",
        R"({"marks":[{"samples":[{"point":[0.1],"time":0}]}],"voice":[]})",
        R"({"marks":[{"samples":[{"point":["0.1",0.2],"time":0}]}],"voice":[]})",
        R"({"marks":[{"samples":[{"point":[0.1,0.2]}]}],"voice":[]})",
        R"({"marks":[{}],"voice":[]})",
        R"({"marks":[{"samples":[],"end":"soon"}],"voice":[]})",
        R"({"marks":[],"voice":[{"start":1}]})",
        R"({"marks":[],"voice":[{"file":"v.wav"}]})",
        R"({"marks":[],"voice":[{"start":"1","file":"v.wav"}]})",
        R"({"marks":[],"voice":[],"trimStart":"1"})",
        R"({"marks":[],"voice":[],"holds":[{"at":1}]})",
        R"({"marks":[],"voice":[],"freezes":{}})",
        R"({"marks":[],"voice":[],"revision":"not-a-uuid"})",
        R"({"marks":[],"voice":[],"revision":7})",
        // Numbers that do not fit a double are not JSON to the parser, so no infinity gets in.
        R"({"marks":[],"voice":[],"trimEnd":1e999})",
        R"({"marks":[],"voice":[],"trimEnd":NaN})",
    };
    for (const char* json : bad) EXPECT_FALSE(decode(json)) << json;
}

TEST(ClipTimeline, NullOptionalsReadAsAbsentAndUnknownKeysAreIgnored) {
    // Null stands for absent only with the optional fields; null marks are refused in the test
    // above. The third number of the point is dropped, so a longer point still reads.
    const auto t = decode(
        R"({"trimStart":null,"trimEnd":null,"holds":null,"liveDuration":null,"revision":null,)"
        R"("marks":[{"samples":[{"point":[0.1,0.2,0.9],"time":1,"extra":true}],"end":null}],"voice":[],"other":5})");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->trimStart || t->trimEnd || t->holds || t->liveDuration || t->revision);
    ASSERT_EQ(t->marks.size(), 1);
    EXPECT_EQ(t->marks[0].samples[0].point, QPointF(0.1, 0.2));
    EXPECT_FALSE(t->marks[0].end);
}

TEST(ClipTimeline, FiniteNumbersReadBackAndSaveAsStored) {
    // No range is enforced: negative times, a trim end of 1e300 and the subnormal duration
    // 2.5e-320 are all taken as they are. Clamping here would make the next save alter a file that
    // was merely opened.
    const QByteArray json =
        R"({"trimStart":-5,"trimEnd":1e300,"liveDuration":-1e308,"holds":[{"at":-1,"duration":1e200}],)"
        R"("freezes":[{"at":-0.5,"duration":2.5e-320}],)"
        R"("marks":[{"samples":[{"point":[1.106,-3],"time":1e250},{"point":[1e308,0.5],"time":-2}],"end":1e100}],)"
        R"("voice":[{"start":-0.1,"file":"v.wav"}]})";
    const auto t = ClipTimeline::decode(json);
    ASSERT_TRUE(t) << t.failure().message.toStdString();
    EXPECT_EQ(t->trimStart, -5.0);
    EXPECT_EQ(t->trimEnd, 1e300);
    EXPECT_EQ(t->liveDuration, -1e308);
    EXPECT_EQ(t->holds->at(0), (ClipTimeline::Hold{-1, 1e200}));
    EXPECT_EQ(t->freezes->at(0), (ClipTimeline::Hold{-0.5, 2.5e-320}));
    EXPECT_EQ(t->marks[0].samples[0], (ClipTimeline::Sample{QPointF(1.106, -3), 1e250}));
    EXPECT_EQ(t->marks[0].samples[1], (ClipTimeline::Sample{QPointF(1e308, 0.5), -2}));
    EXPECT_EQ(t->marks[0].end, 1e100);
    EXPECT_EQ(t->voice[0].start, -0.1);
    // What was read is what the next save writes.
    const auto again = ClipTimeline::decode(*t->encode());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *t);
}

// The sidecar reader takes and refuses documents exactly as Qt's JSON parser does, and reads the
// same numbers and names.
TEST(ClipTimeline, ReadsJsonAsAJsonParserDoes) {
    // Accepted and refused documents stand together without a mark, since the expected outcome is
    // taken from Qt at run time. They cover a byte order mark, escapes and surrogate pairs,
    // malformed UTF-8, repeated keys, unusual number forms and broken structure.
    const char* documents[] = {
        R"({"marks":[],"voice":[]})",
        "\xEF\xBB\xBF{\"marks\":[],\"voice\":[]}",
        " \t\r\n{ \"marks\" : [ ] , \"voice\" : [ ] } \n",
        R"({"m\u0061rks":[],"voice":[]})",
        R"({"marks":[],"voice":[{"start":1,"file":"x\u00e9\ud83d\ude00\/\"\\\n.wav"}]})",
        "{\"marks\":[],\"voice\":[{\"start\":1,\"file\":\"caf\xC3\xA9\tv.wav\"}]}",
        R"({"marks":[],"voice":[{"start":1,"file":"\q"}]})",
        "{\"marks\":[],\"voice\":[{\"start\":1,\"file\":\"\xC3\x28\"}]}",
        "{\"marks\":[],\"voice\":[{\"start\":1,\"file\":\"\xED\xA0\x80\"}]}",
        "{\"marks\":[],\"voice\":[{\"start\":1,\"file\":\"\xF4\x90\x80\x80\"}]}",
        "{\"marks\":[],\"voice\":[{\"start\":1,\"file\":\"\xC0\x80\"}]}",
        R"({"marks":[],"voice":[{"start":1,"file":"\u12"}]})",
        // The last of repeated keys counts, whatever the earlier ones held.
        R"({"marks":{},"marks":[],"voice":[],"trimEnd":"x","trimEnd":2})",
        R"({"marks":[{"samples":[{"point":[0.1,0.2],"time":1,"time":3}],"end":4,"end":null}],"voice":[]})",
        R"({"marks":[],"voice":[],"other":{"deep":[[[{"a":[true,false,null,-1.5e3,"s"]}]]]}})",
        R"({"marks":[],"voice":[],"trimStart":1.,"trimEnd":.5,"liveDuration":-.25})",
        R"({"marks":[],"voice":[],"trimStart":1E+2,"trimEnd":1.e-5,"liveDuration":-0})",
        R"({"marks":[],"voice":[],"trimStart":12345678901234567890,"trimEnd":9007199254740993})",
        R"({"marks":[],"voice":[],"trimStart":4.9e-324,"trimEnd":1e308,"liveDuration":0.30000000000000004})",
        R"({"marks":[],"voice":[],"trimStart":1e-330})",
        R"({"marks":[],"voice":[],"trimStart":-1e309})",
        R"({"marks":[],"voice":[],"trimStart":01})",
        R"({"marks":[],"voice":[],"trimStart":-})",
        R"({"marks":[],"voice":[],"trimStart":1e})",
        R"({"marks":[],"voice":[],"trimStart":+1})",
        R"({"marks":[],"voice":[],"trimStart":0x10})",
        R"({"marks":[],"voice":[],"trimStart":1.5.})",
        R"({"marks":[],"voice":[],"trimStart":Infinity})",
        R"({"marks":[],"voice":[],"other":tru})",
        R"({"marks":[],"voice":[],})",
        R"({"marks":[1,],"voice":[]})",
        R"({"marks":[] "voice":[]})",
        R"({"marks"})",
        R"({"marks":[],"voice":[]} x)",
        "{\"marks\":[],\"voice\":[]}\f",
        R"({"marks":[],"voice":[])",
        R"({"marks":[],"voice":["unterminated]})",
    };
    for (const char* json : documents) {
        const QByteArray bytes(json);
        QJsonParseError error{};
        // On a parse error Qt returns a null document, whose object is empty; the error code is
        // what tells that from an empty object.
        const QJsonObject o = QJsonDocument::fromJson(bytes, &error).object();
        const auto t = ClipTimeline::decode(bytes);
        // Holds only for documents whose fields have the right types once parsed. One that Qt
        // parses but the timeline refuses, such as {}, belongs in the list of bad documents above.
        ASSERT_EQ(t.ok(), error.error == QJsonParseError::NoError) << json;
        if (!t) continue;
        for (const char* key : {"trimStart", "trimEnd", "liveDuration"}) {
            const QJsonValue v = o.value(QLatin1StringView(key));
            // The fifth letter tells the three keys apart: S in trimStart, E in trimEnd and D in
            // liveDuration.
            const auto& read = key[4] == 'S' ? t->trimStart : key[4] == 'E' ? t->trimEnd : t->liveDuration;
            // A number must be present on both sides or on neither, so a value the reader dropped
            // is noticed before the values are compared.
            ASSERT_EQ(read.has_value(), v.isDouble()) << json << " " << key;
            if (read) {
                EXPECT_EQ(*read, v.toDouble()) << json << " " << key;
            }
        }
        // Comparing the file names checks the decoding of escapes and multi-byte characters, which
        // the numbers above do not reach.
        const QJsonArray voice = o.value(QStringLiteral("voice")).toArray();
        ASSERT_EQ(t->voice.size(), voice.size()) << json;
        for (qsizetype i = 0; i < voice.size(); ++i)
            EXPECT_EQ(t->voice[i].file, voice[i].toObject().value(QStringLiteral("file")).toString()) << json;
    }
}

TEST(ClipTimeline, RepeatedKeysInsideMarksCountTheLast) {
    // In the first mark time 3 replaces 1 and the null end replaces 4, so the mark has no end. In
    // the second, the object given for samples and the string given for point are both overridden
    // by later valid values and must not cause a failure.
    const auto t = decode(R"({"marks":[{"samples":[{"point":[0.1,0.2],"time":1,"time":3}],"end":4,"end":null},)"
                          R"({"samples":{},"samples":[{"point":"x","point":[0.5,0.5,9],"time":2}]}],"voice":[]})");
    ASSERT_TRUE(t) << t.failure().message.toStdString();
    ASSERT_EQ(t->marks.size(), 2);
    EXPECT_EQ(t->marks[0], (ClipTimeline::Mark{{{QPointF(0.1, 0.2), 3}}, std::nullopt}));
    EXPECT_EQ(t->marks[1], (ClipTimeline::Mark{{{QPointF(0.5, 0.5), 2}}, std::nullopt}));
}

// The same timeline as a Qt JSON document writes it.
QByteArray documentBytes(const ClipTimeline& t) {
    // Shared by holds and freezes, which have the same shape.
    const auto holds = [](const QList<ClipTimeline::Hold>& list) {
        QJsonArray out;
        for (const ClipTimeline::Hold& h : list) out.append(QJsonObject{{"at", h.at}, {"duration", h.duration}});
        return out;
    };
    // QJsonObject keeps its keys sorted, so the order of the inserts here has no effect on the
    // bytes; the timeline's writer has to produce that same sorted order.
    QJsonObject o;
    // An unset field is left out and not written as null, as the encoder must do too.
    if (t.trimStart) o.insert("trimStart", *t.trimStart);
    if (t.trimEnd) o.insert("trimEnd", *t.trimEnd);
    if (t.holds) o.insert("holds", holds(*t.holds));
    if (t.freezes) o.insert("freezes", holds(*t.freezes));
    if (t.liveDuration) o.insert("liveDuration", *t.liveDuration);
    // The reference follows the timeline's form of the UUID, upper case without braces, because
    // QUuid's own text is in lower case.
    if (t.revision) o.insert("revision", t.revision->toString(QUuid::WithoutBraces).toUpper());
    QJsonArray marks;
    for (const ClipTimeline::Mark& m : t.marks) {
        QJsonArray samples;
        for (const ClipTimeline::Sample& s : m.samples)
            samples.append(QJsonObject{{"point", QJsonArray{s.point.x(), s.point.y()}}, {"time", s.time}});
        QJsonObject mark{{"samples", samples}};
        // A mark that never ends has no end key.
        if (m.end) mark.insert("end", *m.end);
        marks.append(mark);
    }
    o.insert("marks", marks);
    QJsonArray voice;
    for (const ClipTimeline::Voice& v : t.voice) voice.append(QJsonObject{{"start", v.start}, {"file", v.file}});
    o.insert("voice", voice);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

TEST(ClipTimeline, WritesTheBytesAJsonDocumentWrites) {
    ClipTimeline numbers;
    numbers.holds = QList<ClipTimeline::Hold>{};
    // Chosen where number formatting tends to differ: whole numbers and negative zero, both sides
    // of 2^53 = 9007199254740992, the change to exponents for large values, fractions needing all
    // digits, and a subnormal. Each is written as `at` and, negated, as the duration.
    for (double d : {5.0, -3.0, 0.0, -0.0, 1e15, 9007199254740992.0, 9007199254740994.0, 1e20, 1e21, 0.1, 1.106,
                     0.30000000000000004, 1e-7, 2.5e-320, 1e300, -1e308, 12345678.9, 123456789012345678.0})
        numbers.holds->append({d, -d});
    ClipTimeline names;
    // Covers characters that need escaping, namely the quote, the backslash and control
    // characters, next to ones like DEL, the line separator and an emoji outside the 16-bit range.
    // The second entry has a null name, which compares equal to the empty one read back.
    names.voice = {{1, QStringLiteral("a\"b\\c/d\b\f\n\r\t\x01\x1f\x7f caf\u00e9 \u2028 \U0001F600.wav")},
                   {2, QString()}};
    ClipTimeline marks;
    // The last mark has no samples, so an empty inner array is written as well.
    marks.marks = {mark({0.1, 0.2, 0.30000000000000004}, 5.0), mark({7.0}), ClipTimeline::Mark{}};
    const ClipTimeline cases[] = {ClipTimeline{}, full(), numbers, names, marks};
    for (const ClipTimeline& t : cases) {
        const auto bytes = t.encode();
        ASSERT_TRUE(bytes);
        // Compared as bytes, so spacing, key order and number format count, not just the meaning.
        EXPECT_EQ(*bytes, documentBytes(t));
        const auto back = ClipTimeline::decode(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, t);
    }
}

TEST(ClipTimeline, NonFiniteNumbersCannotBeSaved) {
    TempFolder dir;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each change puts a single NaN or infinity in a different place, among them a point inside a
    // mark and a mark's end. JSON has no way to write such a number, so the save must fail as a
    // whole.
    const std::function<void(ClipTimeline&)> changes[] = {
        [&](ClipTimeline& t) { t.trimStart = nan; },
        [&](ClipTimeline& t) { t.liveDuration = inf; },
        [&](ClipTimeline& t) {
            t.freezes = QList<ClipTimeline::Hold>{{0, -inf}};
        },
        [&](ClipTimeline& t) {
            t.marks = {ClipTimeline::Mark{{{QPointF(nan, 0), 0}}, std::nullopt}};
        },
        [&](ClipTimeline& t) {
            t.marks = {ClipTimeline::Mark{{}, inf}};
        },
        [&](ClipTimeline& t) {
            t.voice = {{nan, QStringLiteral("v.wav")}};
        },
    };
    for (const auto& change : changes) {
        ClipTimeline t;
        change(t);
        const auto before = ClipTimeline::generation();
        EXPECT_FALSE(t.save(dir.file(QStringLiteral("x.png"))));
        // The check has to come before the file is touched: no partial sidecar may remain, and the
        // counter must not report a save that did not happen.
        EXPECT_FALSE(dir.exists(QStringLiteral("x.json")));
        EXPECT_EQ(ClipTimeline::generation(), before);
    }
}

TEST(ClipTimeline, SidecarPathReplacesTheLastExtension) {
    EXPECT_EQ(ClipTimeline::sidecarPath(QStringLiteral("/c/a1.png")), QStringLiteral("/c/a1.json"));
    EXPECT_EQ(ClipTimeline::sidecarPath(QStringLiteral("/c/a1.mp4")), QStringLiteral("/c/a1.json"));
    // Only the last extension goes, so a.png.mp4 has a sidecar of its own, apart from the one of
    // a.png.
    EXPECT_EQ(ClipTimeline::sidecarPath(QStringLiteral("/c/a.png.mp4")), QStringLiteral("/c/a.png.json"));
    // The dot in the folder name is no extension; the search for one is limited to the file name.
    EXPECT_EQ(ClipTimeline::sidecarPath(QStringLiteral("/c.d/plain")), QStringLiteral("/c.d/plain.json"));
    EXPECT_EQ(ClipTimeline::sidecarPath(QStringLiteral("x.png")), QStringLiteral("x.json"));
}

TEST(ClipTimeline, ACaptureWhoseSidecarWouldBeTheManifestHasNone) {
    TempFolder dir;
    // Valid JSON but no timeline, so loading it as a sidecar would fail; the loads below must give
    // an empty timeline without reading it.
    dir.write(QStringLiteral("Shelf.json"), "[]");
    EXPECT_EQ(ClipTimeline::sidecarPath(dir.file(QStringLiteral("Shelf.png"))), std::nullopt);
    ClipTimeline marked;
    marked.marks = {mark({0})};
    for (const char* capture : {"Shelf", "Shelf.png", "Shelf.mp4"}) {
        EXPECT_EQ(*ClipTimeline::load(dir.file(QLatin1String(capture))), ClipTimeline{}) << capture;
        const auto before = ClipTimeline::generation();
        EXPECT_FALSE(marked.save(dir.file(QLatin1String(capture)))) << capture;
        EXPECT_EQ(ClipTimeline::generation(), before);
    }
    // The refused saves left the manifest's bytes as they were.
    EXPECT_EQ(dir.read(QStringLiteral("Shelf.json")), QByteArray("[]"));
}

TEST(ClipTimeline, SavesBesideTheMediaAndCountsGenerations) {
    TempFolder dir;
    ClipTimeline still;
    still.marks = {mark({0})};
    auto before = ClipTimeline::generation();
    ASSERT_TRUE(still.save(dir.file(QStringLiteral("x.png"))));
    EXPECT_EQ(ClipTimeline::generation(), before + 1);
    EXPECT_TRUE(dir.exists(QStringLiteral("x.json")));
    // Loading through the media path finds the sidecar, so callers need not work out its name.
    EXPECT_EQ(*ClipTimeline::load(dir.file(QStringLiteral("x.png"))), still);

    const ClipTimeline movie = full();
    // x.mp4 and x.png share x.json, so this save replaces the still's timeline and the load
    // through x.png returns the movie's.
    ASSERT_TRUE(movie.save(dir.file(QStringLiteral("x.mp4"))));
    EXPECT_EQ(ClipTimeline::generation(), before + 2);
    EXPECT_EQ(*ClipTimeline::load(dir.file(QStringLiteral("x.png"))), movie);
    // Saving the same content again still counts.
    ASSERT_TRUE(movie.save(dir.file(QStringLiteral("x.mp4"))));
    EXPECT_EQ(ClipTimeline::generation(), before + 3);
    // One file is left after three saves: the sidecar is replaced in place and no temporary file
    // stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("x.json")});
}

TEST(ClipTimeline, ASaveIntoAMissingFolderFailsAndChangesNothing) {
    TempFolder dir;
    const auto before = ClipTimeline::generation();
    EXPECT_FALSE(full().save(dir.file(QStringLiteral("missing/x.mp4"))));
    // A save does not create the folder, so a capture folder that was removed does not come back.
    EXPECT_FALSE(dir.exists(QStringLiteral("missing")));
    EXPECT_EQ(ClipTimeline::generation(), before);
}

TEST(ClipTimeline, LoadingTellsMissingFromDamaged) {
    TempFolder dir;
    const auto missing = ClipTimeline::load(dir.file(QStringLiteral("a.png")));
    // A missing sidecar is the normal state of an unedited capture, so it loads as an empty
    // timeline. A damaged one is an error, which lets a caller avoid overwriting it with an empty
    // one.
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, ClipTimeline{});

    dir.write(QStringLiteral("b.json"), "{\"marks\":[");
    EXPECT_FALSE(ClipTimeline::load(dir.file(QStringLiteral("b.mp4"))));

    // An enormous sidecar is refused without being read into memory.
    dir.write(QStringLiteral("c.json"), "{");
    QFile big(dir.file(QStringLiteral("c.json")));
    // One byte above the limit, the smallest size that must be refused; resizing gets there
    // without building the content in memory.
    ASSERT_TRUE(big.resize(ClipTimeline::kLargestSidecar + 1));
    EXPECT_FALSE(ClipTimeline::load(dir.file(QStringLiteral("c.png"))));
}

TEST(ClipTimeline, ASidecarThatIsNoRegularFileIsRefusedWithoutWaiting) {
    TempFolder dir;
    // An ordinary blocking open of a FIFO for reading waits for a writer, so a load that opened it
    // that way would hang here.
    FifoGuard fifo(dir.file(QStringLiteral("pipe.json")));
    ASSERT_TRUE(fifo.made());
    QDir().mkpath(dir.file(QStringLiteral("folder.json")));
    dir.write(QStringLiteral("real.json"), "{\"marks\":[],\"voice\":[]}");
    // The target would decode without trouble, so the refusal is owed to the link alone.
    QFile::link(dir.file(QStringLiteral("real.json")), dir.file(QStringLiteral("link.json")));
    for (const char* media : {"pipe.mp4", "folder.png", "link.png"})
        EXPECT_FALSE(ClipTimeline::load(dir.file(QLatin1String(media)))) << media;
    EXPECT_FALSE(fifo.unblocked());
    // The refused load must leave the pipe in place and not replace it.
    EXPECT_TRUE(fifo.stillAFifo());
}

TEST(ClipTimelineMark, ATapShowsFromItsTime) {
    const ClipTimeline::Mark tap = mark({2.0});
    EXPECT_TRUE(tap.visiblePoints(1.99).isEmpty());
    // The start is inclusive: a tap is there at exactly 2.0 and not at 1.99.
    EXPECT_EQ(tap.visiblePoints(2.0), QList<QPointF>{QPointF(0.1, 0.5)});
    EXPECT_FALSE(tap.isVisible(1.99));
    EXPECT_TRUE(tap.isVisible(2.0));
}

TEST(ClipTimelineMark, AStrokeShowsFromItsSecondPoint) {
    const ClipTimeline::Mark stroke = mark({1.0, 1.5, 3.0});
    struct Case {
        double t;
        qsizetype points;
    };
    // A stroke needs two points to draw a line, so at 1.2, with only the first reached, nothing
    // shows. At 1.5 two points appear together, and the third joins at exactly 3.0.
    for (const Case c : {Case{0.5, 0}, Case{1.2, 0}, Case{1.5, 2}, Case{2.9, 2}, Case{3.0, 3}, Case{100, 3}}) {
        EXPECT_EQ(stroke.visiblePoints(c.t).size(), c.points) << c.t;
        // Both methods must agree at each time, since one answers whether there is anything to
        // draw and the other what it is.
        EXPECT_EQ(stroke.isVisible(c.t), c.points > 0) << c.t;
    }
}

TEST(ClipTimelineMark, AnEndedMarkIsGoneAtItsEnd) {
    const ClipTimeline::Mark m = mark({0.0}, 3.0);
    EXPECT_EQ(m.visiblePoints(2.999).size(), 1);
    // The end is exclusive, so a mark from 0 to 3 shows at 2.999 and is gone at 3.0.
    EXPECT_TRUE(m.visiblePoints(3.0).isEmpty());
    EXPECT_TRUE(m.isVisible(2.999));
    EXPECT_FALSE(m.isVisible(3.0));
    // A mark without samples has nothing to show at any time, even though it has no end.
    EXPECT_FALSE(ClipTimeline::Mark{}.isVisible(0));
    EXPECT_TRUE(ClipTimeline::Mark{}.visiblePoints(0).isEmpty());
}

TEST(ClipTimelineMark, NotANumberNeverShows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A comparison with NaN is false, so a test that hides a mark when the time is at or past its
    // end would keep one with a NaN end forever. The conditions have to be put so that a NaN end,
    // sample time or asked time each hides it.
    EXPECT_TRUE(mark({0.0}, nan).visiblePoints(1).isEmpty());
    EXPECT_FALSE(mark({0.0}, nan).isVisible(1));
    EXPECT_TRUE(mark({nan}).visiblePoints(1).isEmpty());
    EXPECT_FALSE(mark({nan}).isVisible(1));
    EXPECT_TRUE(mark({0.0}).visiblePoints(nan).isEmpty());
}
