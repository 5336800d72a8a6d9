#include "store/SidecarVoices.h"

#include "store/ClipTimeline.h"
#include "StoreTestShelf.h"

#include "support/FifoGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace glimmet;

namespace {

timespec modifiedOf(const QString& path) {
    struct stat st = {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

void setModified(const QString& path, timespec when) {
    const timespec times[2] = {when, when};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// The narration the sidecar of the capture names, as a fresh walk of the folder sees it.
std::optional<QStringList> voicesOf(const TempFolder& dir, const QString& media) {
    const HeldFolder folder(dir.path());
    const auto listing = FolderListing::of(folder);
    if (!listing) return std::nullopt;
    return sidecarVoices::of(*listing, media);
}

}  // namespace

TEST(SidecarVoices, AnUnchangedSidecarIsNotParsedAgainAndAChangedOneIs) {
    TempFolder dir;
    const QString media = QStringLiteral("a.png");
    const QString sidecar = dir.file(QStringLiteral("a.json"));
    EXPECT_EQ(voicesOf(dir, media), QStringList{});

    dir.write(QStringLiteral("a.json"), sidecarWithVoices({QStringLiteral("a-voice-1.wav")}));
    EXPECT_EQ(voicesOf(dir, media), QStringList{QStringLiteral("a-voice-1.wav")});

    // Rewritten in place to the same size and given back its time: the same file as far as the cache
    // can tell, so the answer is the remembered one.
    const timespec modified = modifiedOf(sidecar);
    dir.write(QStringLiteral("a.json"), sidecarWithVoices({QStringLiteral("a-voice-2.wav")}));
    setModified(sidecar, modified);
    EXPECT_EQ(voicesOf(dir, media), QStringList{QStringLiteral("a-voice-1.wav")});

    // Any real change is seen: a new time, a new size, a new file (a save replaces it).
    setModified(sidecar, timespec{modified.tv_sec, (modified.tv_nsec + 1) % 1000000000});
    EXPECT_EQ(voicesOf(dir, media), QStringList{QStringLiteral("a-voice-2.wav")});
    dir.write(QStringLiteral("a.json"), sidecarWithVoices({QStringLiteral("a-voice-33.wav")}));
    EXPECT_EQ(voicesOf(dir, media), QStringList{QStringLiteral("a-voice-33.wav")});
    ClipTimeline saved;
    saved.voice = {{0, QStringLiteral("a-voice-4.wav")}};
    ASSERT_TRUE(saved.save(dir.file(media)));
    EXPECT_EQ(voicesOf(dir, media), QStringList{QStringLiteral("a-voice-4.wav")});

    QFile::remove(sidecar);
    EXPECT_EQ(voicesOf(dir, media), QStringList{});
}

TEST(SidecarVoices, ASidecarThatCannotBeReadNamesNoVoicesAndIsNeverWaitedOn) {
    TempFolder dir;
    dir.write(QStringLiteral("bad.json"), "{\"voice\":");
    FifoGuard fifo(dir.file(QStringLiteral("pipe.json")));
    ASSERT_TRUE(fifo.made());
    EXPECT_EQ(voicesOf(dir, QStringLiteral("bad.png")), std::nullopt);
    EXPECT_EQ(voicesOf(dir, QStringLiteral("pipe.mp4")), std::nullopt);
    EXPECT_FALSE(fifo.unblocked());
}
