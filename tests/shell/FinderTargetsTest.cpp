/*
 * Follows finderTargets() through one Studio as its state changes: nothing chosen, one thought
 * selected, several picked, a file deleted, and a capture open in the editor. The steps build on
 * each other, files removed earlier stay removed, so their order matters.
 */
#include "shell/FinderTargets.h"

#include "studio/StudioHarness.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace glimmet;

TEST(FinderTargets, TheOpenCaptureOrTheChosenThoughtsFilesThatExist) {
    StudioHarness h;
    EXPECT_TRUE(finderTargets(*h.studio).isEmpty());  // home: the Captures folder itself

    const QUuid first = h.shelf().add(h.png(QStringLiteral("one.png")), std::nullopt, ThoughtBucket::draft);
    // Passing the first thought's id adds this file to that thought, which then holds two files;
    // the third file starts a thought of its own.
    h.shelf().add(h.png(QStringLiteral("two.png")), first, ThoughtBucket::draft);
    const QUuid second = h.shelf().add(h.png(QStringLiteral("three.png")), std::nullopt, ThoughtBucket::draft);
    h.shelf().move({first, second}, ThoughtBucket::shelf, Date{900000000});
    h.studio->browse(Page::shelf);
    h.studio->setPicked({});
    h.studio->setSelected(first);
    EXPECT_EQ(finderTargets(*h.studio),
              (QStringList{h.file(QStringLiteral("one.png")), h.file(QStringLiteral("two.png"))}));

    // Several chosen: their files in list order (the newest thought first).
    h.studio->setPicked({first, second});
    // Picked as first, second but listed the other way round: list order decides, not the order of
    // picking.
    EXPECT_EQ(finderTargets(*h.studio),
              (QStringList{h.file(QStringLiteral("three.png")), h.file(QStringLiteral("one.png")),
                           h.file(QStringLiteral("two.png"))}));

    // A file gone from the folder is left out.
    QFile::remove(h.file(QStringLiteral("two.png")));
    h.studio->setPicked({});
    EXPECT_EQ(finderTargets(*h.studio), QStringList{h.file(QStringLiteral("one.png"))});

    // In the editor the target is the open capture. Once its file is gone too, the list is empty.
    h.studio->open(first, false, 0);
    ASSERT_EQ(h.studio->page(), Page::editor);
    EXPECT_EQ(finderTargets(*h.studio), QStringList{h.file(QStringLiteral("one.png"))});
    QFile::remove(h.file(QStringLiteral("one.png")));
    EXPECT_TRUE(finderTargets(*h.studio).isEmpty());
}
