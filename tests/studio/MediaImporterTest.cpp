/*
 * Runs the importer on real files and checks four things: which names it accepts, which files a
 * dropped URI list yields, what a single import writes or refuses, and how a batch behaves in the
 * background. Sources and Captures live in two separate temporary folders, so whatever turns up in
 * Captures came from an import or was planted there by the test. Single files go through
 * importInto, which hands back its result directly. A batch goes through start, which reports by
 * callbacks, so that test waits for the outcome before it looks at the folder.
 */
#include "studio/MediaImporter.h"

#include "support/MovieBoxes.h"
#include "support/MovieProbe.h"
#include "support/QtWait.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace glimmet;

namespace {

// Real media in a source folder, imported into a separate Captures folder.
class MediaImport : public ::testing::Test {
protected:
    // The folder exists before each test, so a missing destination folder is met only where a test
    // asks for one.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(captures())); }

    QString source(const QString& name) const { return m_sources.file(name); }
    QString captures() const { return m_captures.file("Captures"); }
    QString destination(const QString& extension = ".png") const { return captures() + "/import" + extension; }
    // Hidden and System entries are listed too, so a leftover dot file, pipe or dangling link
    // counts as something left behind, not just ordinary files.
    QStringList capturesEntries() const {
        return QDir(captures()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The format picks the encoder and the name does not, so a test can put real PNG data under
    // "notes.txt". The 40 by 24 size is what JpegBecomesPng expects to read back.
    QString image(const QString& name, const char* format) const {
        QImage picture(40, 24, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        EXPECT_TRUE(picture.save(source(name), format));
        return source(name);
    }
    // Needs ffmpeg on the PATH. It picks the container from the name's extension, so "clip.mov" is
    // a real QuickTime movie and not a renamed MP4. At 30 frames a second, 0.2 seconds gives about
    // six frames, enough for a valid file.
    QString movie(const QString& name) const {
        QProcess ffmpeg;
        ffmpeg.setStandardInputFile(QProcess::nullDevice());
        ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                "testsrc2=size=64x64:rate=30", "-t", "0.2", "-pix_fmt", "yuv420p", source(name)});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return source(name);
    }
    // The same plain words go under any extension, which gives files whose name promises a picture
    // or movie and whose contents are neither.
    QString text(const QString& name) const {
        m_sources.write(name, "just some notes, not a picture\n");
        return source(name);
    }
    // A file that can't be opened reads as empty, so two missing files would compare equal.
    // Callers assert that the import succeeded before comparing.
    static QByteArray bytes(const QString& path) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    TempFolder m_sources;
    TempFolder m_captures;
};

}  // namespace

TEST(MediaImporterTypes, AcceptedExtensions) {
    struct Case {
        const char* name;
        std::optional<QString> extension;
    };
    // Case does not matter, and JPEG names map to ".png" because those pictures are converted.
    // Only the last suffix counts, so "a.png.gz" is refused, and "png" without a dot has no suffix
    // at all.
    const Case cases[] = {
        {"a.png", ".png"},       {"a.PNG", ".png"},     {"a.jpg", ".png"},          {"a.JPG", ".png"},
        {"a.jpeg", ".png"},      {"a.mp4", ".mp4"},     {"a.MP4", ".mp4"},          {"a.mov", std::nullopt},
        {"a.txt", std::nullopt}, {"png", std::nullopt}, {"a.png.gz", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(MediaImporter::destinationExtension(c.name), c.extension) << c.name;
}

// A drop's list as another app writes it, one URI a line: only what names an absolute path of this
// machine is a file to import.
TEST(MediaImporterTypes, DroppedListsNameOnlyAbsoluteLocalFiles) {
    struct Case {
        QByteArray line;
        QStringList files;
    };
    // Escapes are decoded after the URL is split: %23 and %3F become # and ? inside the file name
    // instead of starting a fragment or a query. The host may be empty or localhost in any case.
    const Case cases[] = {
        {"file:///home/ada/shot.png", {"/home/ada/shot.png"}},
        {"file:///home/ada/two%20words%23%3F.png", {"/home/ada/two words#?.png"}},
        {"file://localhost/home/ada/shot.png", {"/home/ada/shot.png"}},
        {"file://LOCALHOST/home/ada/shot.png", {"/home/ada/shot.png"}},
        {"file:////home/ada/shot.png", {"/home/ada/shot.png"}},
        {"file:/", {"/"}},
        // Another machine's file, and one relative to wherever the app runs.
        {"file://elsewhere/home/ada/shot.png", {}},
        {"file:shot.png", {}},
        {"file:", {}},
        // A NUL would cut the name the importer opens short of the one it judged.
        {"file:///home/ada/shot%00.mp4.png", {}},
        {"https://example.com/shot.png", {}},
        {"# a comment line", {}},
    };
    for (const Case& c : cases) {
        QMimeData data;
        // A URI list ends its lines with CRLF. The list further down ends its last line with a
        // bare LF, which has to work as well.
        data.setData(QStringLiteral("text/uri-list"), c.line + "\r\n");
        EXPECT_EQ(MediaImporter::localFiles(MediaImporter::droppedUrls(data)), c.files) << c.line.constData();
    }
    // Several files keep their order, whatever is left out between them.
    QMimeData data;
    // The relative "file:a.png" in the middle is dropped, and b stays ahead of a, so the result
    // follows the drop and is not sorted.
    data.setData(QStringLiteral("text/uri-list"), "file:///b.png\r\nfile:a.png\r\nfile:///a.png\n");
    EXPECT_EQ(MediaImporter::localFiles(MediaImporter::droppedUrls(data)),
              (QStringList{QStringLiteral("/b.png"), QStringLiteral("/a.png")}));
}

TEST_F(MediaImport, PngAndMovieAreCopiedAsTheyAre) {
    // The upper-case name checks that a PNG is still recognised and copied when its extension is
    // not in lower case.
    for (const QString& name : {QString("shot.png"), QString("SHOT2.PNG")}) {
        const QString png = image(name, "PNG");
        const QString out = captures() + "/" + name + "-copy.png";
        ASSERT_TRUE(MediaImporter::importInto(png, out).ok());
        // Equal bytes show that the file was copied and not decoded and saved again, which could
        // change its compression or drop its metadata.
        EXPECT_EQ(bytes(out), bytes(png));
    }
    const QString mp4 = movie("CLIP.MP4");
    ASSERT_TRUE(MediaImporter::importInto(mp4, destination(".mp4")).ok());
    EXPECT_EQ(bytes(destination(".mp4")), bytes(mp4));
    const MovieProbe probe = MovieProbe::of(destination(".mp4"));
    EXPECT_TRUE(probe.ok);
    EXPECT_EQ(probe.width, 64);
    // An import writes to the destination name plus ".partial" first, so a finished one must not
    // leave that temporary behind.
    for (const QString& entry : capturesEntries()) EXPECT_FALSE(entry.endsWith(".partial")) << entry.toStdString();
}

TEST_F(MediaImport, JpegBecomesPng) {
    for (const QString& name : {QString("photo.jpg"), QString("PHOTO.JPG"), QString("photo.jpeg")}) {
        const QString jpeg = image(name, "JPEG");
        const QString out = captures() + "/" + name + ".png";
        ASSERT_TRUE(MediaImporter::importInto(jpeg, out).ok()) << name.toStdString();
        // The reader tests the contents and not just the name, so JPEG data merely renamed to .png
        // would report "jpeg" here.
        QImageReader reader(out);
        EXPECT_EQ(reader.format(), "png");
        EXPECT_EQ(reader.size(), QSize(40, 24));
    }
}

TEST_F(MediaImport, BadFilesAreRefusedAndLeaveNothing) {
    // Opening a pipe for reading normally blocks until something writes to it. The importer has to
    // refuse these two without waiting, or the test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(source("pipe.png")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(source("pipe.mp4")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(source("folder.png")));
    const QString real = image("real.png", "PNG");
    // The link leads to a perfectly good PNG and is still refused, so links are not followed even
    // when their target could be imported.
    ASSERT_TRUE(QFile::link(real, source("link.png")));
    ASSERT_TRUE(QFile::link(source("missing.png"), source("dangling.png")));
    text("notes.png");
    text("notes.jpg");
    text("notes.mp4");
    // These two hold real media under unsupported extensions, which shows that the extension alone
    // is enough to refuse a file.
    image("notes.txt", "PNG");
    movie("clip.mov");
    ASSERT_TRUE(movieBoxes::forge(movie("real.mp4"), source("forged.mp4"), movieBoxes::kMillionsOfSamples));

    const QString unopenable = QStringLiteral("couldn’t be opened.");
    struct Case {
        const char* name;
        int code;
        QString message;
    };
    // Code 260 is for a name with nothing there, and 256 for something there that is not a plain
    // file. A dangling link gets 256 because the link itself exists. Code 259 means the contents
    // don't match the extension, and 262 that the extension is not supported.
    const Case cases[] = {
        {"pipe.png", 256, "The file “pipe.png” couldn’t be opened."},
        {"pipe.mp4", 256, "The file “pipe.mp4” couldn’t be opened."},
        {"folder.png", 256, "The file “folder.png” couldn’t be opened."},
        {"link.png", 256, "The file “link.png” couldn’t be opened."},
        {"dangling.png", 256, "The file “dangling.png” couldn’t be opened."},
        {"absent.png", 260, "The file “absent.png” couldn’t be opened because there is no such file."},
        {"notes.png", 259, "The file couldn’t be opened because it isn’t in the correct format."},
        {"notes.jpg", 259, "The file couldn’t be opened because it isn’t in the correct format."},
        {"notes.mp4", 259, "The file couldn’t be opened because it isn’t in the correct format."},
        {"forged.mp4", 259, "The file couldn’t be opened because it isn’t in the correct format."},
        {"notes.txt", 262, "The file couldn’t be opened because the specified URL type isn’t supported."},
        {"clip.mov", 262, "The file couldn’t be opened because the specified URL type isn’t supported."},
    };
    for (const Case& c : cases) {
        // "notes.txt" and "clip.mov" have no destination extension. They borrow ".png" so that
        // importInto is still called and does the refusing itself.
        const QString extension = MediaImporter::destinationExtension(c.name).value_or(".png");
        const Result<void> result = MediaImporter::importInto(source(c.name), destination(extension));
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.failure().code, c.code) << c.name;
        EXPECT_EQ(result.failure().message, c.message) << c.name;
        // No case may leave anything, so the folder is still empty when the next case starts and a
        // leftover is blamed on the right file.
        EXPECT_EQ(capturesEntries(), QStringList()) << c.name;
    }
}

TEST_F(MediaImport, AFolderThatCannotTakeTheFileLeavesNoHalfCopy) {
    const QString png = image("shot.png", "PNG");
    // "Gone" is never created, and the importer does not create it either: the import fails.
    const Result<void> missing = MediaImporter::importInto(png, m_captures.file("Gone/import.png"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.failure().message, "The file couldn’t be saved.");

    // The destination name is taken: the copy neither replaces it through its temporary nor stays.
    m_captures.write("Captures/import.png.partial", "someone else's");
    // The name import.png itself is free. Only its temporary name is occupied, and that is enough
    // to fail the import, because the file there belongs to someone else and must keep its
    // contents.
    const Result<void> taken = MediaImporter::importInto(png, destination());
    ASSERT_FALSE(taken.ok());
    EXPECT_EQ(capturesEntries(), QStringList({"import.png.partial"}));
    EXPECT_EQ(m_captures.read("Captures/import.png.partial"), "someone else's");
}

TEST_F(MediaImport, RunsFileByFileOffTheMainThread) {
    MediaImporter importer(captures(), ActiveWriters::create());
    QStringList arrived;
    // The outer optional tells whether the batch has finished, the inner one whether it failed. An
    // engaged outer with an empty inner means success.
    std::optional<std::optional<Failure>> outcome;
    int begun = 0;
    // The third file has an unsupported extension, so the batch stops there with two files done
    // and d.png untouched.
    importer.start({{image("a.png", "PNG"), image("b.jpg", "JPEG"), text("c.txt"), image("d.png", "PNG")},
                    [&] { ++begun; },
                    [&](const QString& file) { arrived.append(file); },
                    [&](const std::optional<Failure>& failure) { outcome = failure; }});
    EXPECT_TRUE(importer.running());
    EXPECT_FALSE(outcome.has_value());  // the copies run in the background
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(begun, 1);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_EQ((*outcome)->code, 262);
    // The two before the refused file arrived, in order, under fresh names; the one after was not tried.
    ASSERT_EQ(arrived.size(), 2);
    for (const QString& file : arrived) {
        EXPECT_EQ(QFileInfo(file).absolutePath(), captures());
        EXPECT_EQ(QFileInfo(file).suffix(), "png");
        // fromString gives a null UUID for text it can't parse, so this proves that the base name
        // is a UUID and not the source's name.
        EXPECT_FALSE(QUuid::fromString(QFileInfo(file).completeBaseName()).isNull());
    }
    EXPECT_EQ(capturesEntries().size(), 2);
    EXPECT_FALSE(importer.running());

    // A second import started while one runs waits for it.
    std::optional<std::optional<Failure>> first;
    std::optional<std::optional<Failure>> second;
    QStringList order;
    // The callback for arrived files is left empty here and in the next call, so a caller may
    // leave it out.
    importer.start({{image("e.png", "PNG")},
                    [&] { order.append("begin e"); },
                    {},
                    [&](const std::optional<Failure>& f) { first = f; }});
    importer.start({{image("f.png", "PNG")},
                    [&] { order.append("begin f"); },
                    {},
                    [&](const std::optional<Failure>& f) {
                        // Records whether the first outcome had already been delivered when the
                        // second one came in, which the order list then proves.
                        order.append(first ? "f after e" : "f before e");
                        second = f;
                    }});
    ASSERT_TRUE(waitUntil([&] { return second.has_value(); }));
    EXPECT_EQ(order, QStringList({"begin e", "begin f", "f after e"}));
    // The arrow reaches the inner optional, so false means that the import finished without a
    // failure.
    EXPECT_FALSE(first->has_value());
    EXPECT_FALSE(second->has_value());
}
