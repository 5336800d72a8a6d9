/*
 * Imports files from a folder outside the store and checks what lands in Captures, which draft
 * receives it and whether the editor opens. The copying happens on a background pool and its
 * results are taken in on the main thread, so the fixture's import() alternates between the two
 * until the whole list has been handled. The cases cover joining a draft, stopping at a bad file,
 * refusing to start, and copying a PNG unchanged.
 */
#include "StudioHarness.h"
#include "platform/Background.h"

#include <QImageReader>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace glimmet;

namespace {

class StudioImport : public ::testing::Test {
protected:
    QUrl picture(const QString& name, const char* format) {
        QImage image(20, 30, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        EXPECT_TRUE(image.save(m_outside.file(name), format));
        return QUrl::fromLocalFile(m_outside.file(name));
    }
    // Runs an import to its end: each file is copied off the main thread, and the next one starts
    // once the main thread has taken the last one in.
    void import(const QList<QUrl>& urls) {
        s.importFiles(urls);
        // Waiting for the pool alone is not enough, since the next copy is started from the main
        // thread. The bound leaves two passes per file and two spare: three files get eight
        // passes, an empty list gets two.
        for (int step = 0; step < 2 * urls.size() + 2; ++step) {
            glimmet::backgroundTasks()->waitForDone(10000);
            spinFor(20);
        }
    }
    // The item is dereferenced unchecked, so the id must be on the shelf.
    QStringList files(const QUuid& id) const { return h.shelf().item(id)->files; }
    // QDir::System adds pipes and other special files, which QDir::Files alone would leave out of
    // the list.
    QStringList capturesFolder() const { return QDir(h.captures).entryList(QDir::Files | QDir::System); }

    TempFolder m_outside;
    StudioHarness h;
    Studio& s = *h.studio;
};

}  // namespace

TEST_F(StudioImport, TwoFilesMakeOneNewDraftOpenAtTheFirst) {
    s.show();
    import({picture("one.PNG", "PNG"), picture("two.JPG", "JPEG")});
    const QUuid draft = s.draftID();
    ASSERT_FALSE(draft.isNull());
    ASSERT_EQ(files(draft).size(), 2);
    for (const QString& name : files(draft)) {
        EXPECT_TRUE(name.endsWith(".png"));
        // fromString gives a null id for text that is no UUID, so this shows the file was renamed
        // and did not keep "one" or "two".
        EXPECT_FALSE(QUuid::fromString(QFileInfo(name).completeBaseName()).isNull());
        // The reader looks at the content, so a JPEG that was merely given a new suffix would fail
        // here.
        EXPECT_EQ(QImageReader(h.file(name)).format(), "png");
    }
    EXPECT_EQ(s.page(), Page::editor);
    EXPECT_EQ(s.selected(), draft);
    EXPECT_EQ(s.index(), 0);
    EXPECT_EQ(s.openThoughtID(), draft);
}

TEST_F(StudioImport, JoinsTheDraftAndOpensAtTheFirstImportedFile) {
    const QUuid draft = h.shelf().add(h.png("a.png"), std::nullopt, ThoughtBucket::draft);
    h.shelf().add(h.png("b.png"), draft, ThoughtBucket::draft);
    s.show();
    import({picture("three.png", "PNG")});
    EXPECT_EQ(files(draft).size(), 3);
    EXPECT_EQ(s.page(), Page::editor);
    // The draft already held two files at indexes 0 and 1, so the imported one is at 2.
    EXPECT_EQ(s.index(), 2);
}

TEST_F(StudioImport, AnUnsupportedFileStopsTheImportWithoutOpening) {
    m_outside.write("clip.mov", "not for us");
    s.show();
    import({picture("shot.png", "PNG"), QUrl::fromLocalFile(m_outside.file("clip.mov")), picture("after.png", "PNG")});
    const QUuid draft = s.draftID();
    ASSERT_FALSE(draft.isNull());
    EXPECT_EQ(files(draft).size(), 1);  // the file before stays, the one after is not tried
    EXPECT_EQ(s.info(), "The file couldn’t be opened because the specified URL type isn’t supported.");
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioImport, APipeOrAFolderLeavesNoHalfFile) {
    // Opening a pipe for reading normally blocks until something writes to it, and nothing does
    // here, so the import has to turn it away without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_outside.file("pipe.mp4")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(m_outside.file("folder.png")));
    for (const char* name : {"pipe.mp4", "folder.png"}) {
        s.setInfo({});
        import({QUrl::fromLocalFile(m_outside.file(name))});
        EXPECT_EQ(s.info(), QStringLiteral("The file “") + name + QStringLiteral("” couldn’t be opened.")) << name;
        EXPECT_TRUE(s.draftID().isNull()) << name;
        // The shelf may or may not have written its manifest by now; any other entry would be a
        // leftover of the failed copy.
        EXPECT_TRUE(capturesFolder().isEmpty() || capturesFolder() == QStringList({"Shelf.json"})) << name;
    }
}

TEST_F(StudioImport, NothingWhileBusyOrWithoutFiles) {
    h.phone->become(WirelessPhase::recording);
    import({picture("shot.png", "PNG")});
    EXPECT_TRUE(s.draftID().isNull());
    // Ends the busy state, so the two imports below do nothing because of their lists and not
    // because of the phone.
    h.phone->become(WirelessPhase::ready);

    import({QUrl("https://example.com/shot.png")});
    import({});
    EXPECT_TRUE(s.draftID().isNull());
    EXPECT_EQ(s.info(), "");
    EXPECT_EQ(s.page(), Page::home);
}

TEST_F(StudioImport, APngIsCopiedAsItIs) {
    const QUrl url = picture("shot.png", "PNG");
    import({url});
    const QString copied = h.file(files(s.draftID()).first());
    QFile a(url.toLocalFile()), b(copied);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // Equal bytes mean the picture was not decoded and saved again, unlike the JPEG in the first
    // test.
    EXPECT_EQ(a.readAll(), b.readAll());
}
