/*
 * Draws rows on DetailSheet pages and checks the layout by sampling pixels at places worked out
 * from it: pages are 1200 wide, a still row is 556 high and a motion row 772. A sheet is made for
 * a number of rows of one kind, draw() fills one row from a title, a picture, a crop and a
 * MarkReference, and save() writes the page as PNG. Most pictures are a single blue, so a pixel
 * shows at once whether it belongs to picture, ink or page. The last tests read saved pages back
 * and compare failed saves with an ordinary atomic write.
 */
#include "platform/AtomicFile.h"
#include "platform/FileErrors.h"
#include "sharing/DetailSheet.h"
#include "support/PhoneScreen.h"
#include "support/StillMark.h"
#include "support/TempFolder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <unistd.h>

using namespace glimmet;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const QSizeF kPhone(1179, 2556);
const QColor kBlue(30, 60, 200);

// With one colour throughout, scaling can't alter the inside of the picture, so a pixel there that
// isn't blue must be ink.
QImage solid(QSize size, QColor color = kBlue) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The result of make() is dereferenced unchecked, so the mark has to be one that yields a
// reference. The size must be that of the picture drawn later, since the reference is worked out
// in its pixels.
MarkReference tapAt(QPointF normalised, QSizeF size = kPhone) {
    return *MarkReference::make(stillMark({normalised}), 0, kInfinity, size);
}

bool near(QColor a, QColor b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The ink of a mark and the colour of the pointers differ mainly in green, about 122 against 135.
// The pointer checks use a tolerance of 6 and tell them apart; the ring checks allow 40 for the
// blended edges of a thin line, and blue is still far outside that.
const QColor kCore = QColor::fromRgbF(1, 0.48f, 0.07f);
const QColor kPointer = QColor::fromRgbF(1, 0.53f, 0.1f);
const QColor kPage = QColor::fromRgbF(0.09f, 0.09f, 0.09f);

// Sheets are also left in GLIMMET_LOOK_DIR when it is set, to be looked at.
void keep(const DetailSheet& sheet, const QString& name) {
    const QString dir = qEnvironmentVariable("GLIMMET_LOOK_DIR");
    if (dir.isEmpty()) return;
    ASSERT_TRUE(sheet.save(dir + u'/' + name).ok());
}

}  // namespace

TEST(DetailSheet, PagesStackRowsOfTheirKind) {
    struct Case {
        int rows;
        bool motion;
        int height;
    };
    const Case cases[] = {{1, false, 556}, {2, false, 1112}, {3, false, 1668}, {1, true, 772}, {3, true, 2316}};
    TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << (c.motion ? " motion" : " still"));
        Result<DetailSheet> sheet = DetailSheet::make(c.rows, c.motion);
        ASSERT_TRUE(sheet.ok());
        // The last row ends exactly at the bottom of the page, so rows are stacked without a gap
        // or an outer margin: for three still rows it starts at 1668 − 556 = 1112.
        EXPECT_EQ(sheet->rowTop(c.rows - 1), c.height - sheet->rowHeight());
        const QString path = temp.file(QString::number(c.rows) + (c.motion ? "m.png" : "s.png"));
        ASSERT_TRUE(sheet->save(path).ok());
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png");
        const QImage read = reader.read();
        EXPECT_EQ(read.size(), QSize(1200, c.height));
        // Nothing has been drawn yet, so this shows that a new page is already filled with the
        // background and that the colour survives saving.
        EXPECT_TRUE(near(read.pixelColor(600, c.height / 2), kPage, 1));
    }
}

// The whole picture of a row: its size, its place and the tap drawn on it at the picture's scale.
TEST(DetailSheet, TheWholePictureFitsItsBoxWithTheMarkScaledToIt) {
    struct Case {
        bool motion;
        double left, width, height, tapRadius, halo;
    };
    // The height is fixed for the kind of row and the width follows from the phone's shape: 464 ×
    // 1179 / 2556 ≈ 214.03 and 680 × 1179 / 2556 ≈ 313.66. The tap's radius is the same share of
    // the width in both, about 0.0686, while the halo does not grow in proportion.
    const Case cases[] = {{false, 77, 214.03, 464, 14.69, 3.2}, {true, 27, 313.66, 680, 21.53, 3.63}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.motion ? "motion row" : "still row");
        Result<DetailSheet> made = DetailSheet::make(2, c.motion);
        ASSERT_TRUE(made.ok());
        DetailSheet& sheet = made.value();
        const MarkReference tap = tapAt({0.5, 0.25});
        // Drawn in the second row, so that the empty first row can show that nothing spills
        // upwards.
        ASSERT_TRUE(sheet.draw(1, "A   Tap at (589, 639)", solid(kPhone.toSize()), tap.crop(kPhone), tap).ok());
        keep(sheet, c.motion ? "motion-row.png" : "still-row.png");
        const QImage& page = sheet.page();
        // The picture ends 24 above the row's bottom edge, on whole pixels.
        const double top = sheet.rowTop(1) + sheet.rowHeight() - 24 - c.height;
        // Three quarters down, well away from the tap at one quarter, so the side edges are
        // sampled where there is no ink. In the still row the picture starts at 556 + 556 − 24 −
        // 464 = 624, and this is 972.
        const int midY = int(top + c.height * 0.75);
        // Edges are tested in pairs, one pixel inside and one just outside. The right edge falls
        // at 291.03 in the still row, so the pixel it cuts through is skipped: 290 must be blue
        // and 292 page.
        EXPECT_TRUE(near(page.pixelColor(int(c.left), midY), kBlue, 2));
        EXPECT_TRUE(near(page.pixelColor(int(c.left) - 2, midY), kPage, 2));
        EXPECT_TRUE(near(page.pixelColor(int(c.left + c.width) - 1, midY), kBlue, 2));
        EXPECT_TRUE(near(page.pixelColor(int(c.left + c.width) + 1, midY), kPage, 2));
        EXPECT_TRUE(near(page.pixelColor(int(c.left + c.width / 2), int(top) + 1), kBlue, 2));
        EXPECT_TRUE(near(page.pixelColor(int(c.left + c.width / 2), int(top) - 2), kPage, 2));
        // The tap's ring at its radius, the picture inside it and outside its halo.
        const QPointF centre(c.left + c.width / 2, top + c.height / 4);
        EXPECT_TRUE(near(page.pixelColor((centre + QPointF(c.tapRadius, 0)).toPoint()), kCore, 40));
        EXPECT_TRUE(near(page.pixelColor((centre - QPointF(0, c.tapRadius)).toPoint()), kCore, 40));
        EXPECT_TRUE(near(page.pixelColor((centre + QPointF(c.tapRadius + c.halo + 2, 0)).toPoint()), kBlue, 2));
        EXPECT_TRUE(near(page.pixelColor((centre + QPointF(c.tapRadius - c.halo - 2, 0)).toPoint()), kBlue, 2));
        // The row above is untouched.
        EXPECT_TRUE(near(page.pixelColor(int(c.left + c.width / 2), sheet.rowHeight() / 2), kPage, 1));
    }
}

TEST(DetailSheet, TheCloseUpShowsNoInkAtItsOwnSizeWithPointersAtTheTarget) {
    Result<DetailSheet> made = DetailSheet::make(1, false);
    ASSERT_TRUE(made.ok());
    DetailSheet& sheet = made.value();
    // A crop smaller than its box is never enlarged; the target at its centre.
    const QRect crop(236, 439, 707, 401);
    MarkReference tap = tapAt({0.5, 0.25});
    // The target is moved to the exact centre of the crop, (589.5, 639.5), which puts the pointers
    // at the middle of the sides. The tap itself still lies inside the crop, so ink drawn in the
    // close-up would have somewhere to show.
    tap.target = QRectF(crop).center();
    ASSERT_TRUE(sheet.draw(0, "A   Tap at (589, 639)", solid(kPhone.toSize()), crop, tap).ok());
    const QImage& page = sheet.page();
    // Centred in the box at x 421, its bottom edge on a whole pixel counted from the page's bottom.
    const QRect closeUp(421, 98, 707, 401);
    // A grid of every seventh pixel, compared without tolerance: at its own size the crop is
    // copied pixel for pixel, so even slight blending would show.
    for (int y = closeUp.top(); y <= closeUp.bottom(); y += 7)
        for (int x = closeUp.left(); x <= closeUp.right(); x += 7)
            ASSERT_EQ(page.pixelColor(x, y), kBlue) << x << "," << y;
    EXPECT_TRUE(near(page.pixelColor(closeUp.left() - 3, 300), kPage, 2));
    EXPECT_TRUE(near(page.pixelColor(closeUp.right() + 3, 300), kPage, 2));
    // One pointer in the middle of each side, 10 pixels out, and only there.
    const QPointF middle = QRectF(closeUp.topLeft(), QSizeF(707, 401)).center();
    struct Pointer {
        QPoint at, aside;
    };
    // QRect's right() and bottom() name the last pixel inside, one short of the edge. Ten pixels
    // out is therefore 11 beyond them, 498 + 11 = 509 at the bottom, but 10 before left() and
    // top().
    const Pointer pointers[] = {{{int(middle.x()), closeUp.bottom() + 11}, {20, 0}},
                                {{closeUp.left() - 10, int(middle.y())}, {0, 20}},
                                {{int(middle.x()), closeUp.top() - 10}, {20, 0}},
                                {{closeUp.right() + 11, int(middle.y())}, {0, 20}}};
    // The aside step runs along the side, and the page must be bare 20 pixels either way, so a
    // frame or a line along the whole side would fail.
    for (const Pointer& p : pointers) {
        EXPECT_TRUE(near(page.pixelColor(p.at), kPointer, 6)) << p.at.x() << "," << p.at.y();
        EXPECT_TRUE(near(page.pixelColor(p.at + p.aside), kPage, 2)) << p.at.x() << "," << p.at.y();
        EXPECT_TRUE(near(page.pixelColor(p.at - p.aside), kPage, 2)) << p.at.x() << "," << p.at.y();
    }
    // The separator closes the row.
    EXPECT_TRUE(near(page.pixelColor(600, 555), QColor::fromRgbF(0.25f, 0.25f, 0.25f), 1));
    // The separator lies on the last pixel line of the row, 555 of 556, and stops short of the
    // page's edge.
    EXPECT_TRUE(near(page.pixelColor(10, 555), kPage, 1));
}

TEST(DetailSheet, ACropOutsideThePictureFailsTheRow) {
    Result<DetailSheet> made = DetailSheet::make(1, false);
    ASSERT_TRUE(made.ok());
    // The reference is made for the same 200 × 100 picture that is drawn, which leaves the crop,
    // starting at x 300, as the only thing out of range.
    const MarkReference tap = tapAt({0.5, 0.5}, QSizeF(200, 100));
    const Result<void> drawn =
        made.value().draw(0, "A   Tap at (100, 50)", solid({200, 100}), QRect(300, 0, 50, 50), tap);
    ASSERT_FALSE(drawn.ok());
    EXPECT_EQ(drawn.failure(), fileErrors::corruptFile());
}

// A full page to look at: three rows of a phone screenshot with a tap, a loop and a line.
TEST(DetailSheet, APageOfThreeMarks) {
    const QImage picture = phoneScreen();
    QList<ClipTimeline::Mark> marks = {stillMark({{0.5, 0.25}})};
    ClipTimeline::Mark loop;
    // The last step, 24, returns to the angle of the first, so the loop is closed. It spans 0.2 to
    // 0.8 across and 0.68 to 0.80 down.
    for (int i = 0; i <= 24; ++i) {
        const double a = i * 2 * M_PI / 24;
        loop.samples.append({{0.5 + 0.3 * std::cos(a), 0.74 + 0.06 * std::sin(a)}, 0});
    }
    marks.append(loop);
    // Nearly straight: the middle sample is off by 0.002 × 2556, about 5 pixels.
    marks.append(stillMark({{0.15, 0.9}, {0.5, 0.902}, {0.85, 0.9}}));
    Result<DetailSheet> made = DetailSheet::make(3, false);
    ASSERT_TRUE(made.ok());
    const char* labels[] = {"A", "B", "C"};
    for (int row = 0; row < 3; ++row) {
        const MarkReference reference = *MarkReference::make(marks[row], 0, kInfinity, kPhone);
        const QString title = QString::fromLatin1(labels[row]) + "   " + reference.description(kPhone, false);
        ASSERT_TRUE(made.value().draw(row, title, picture, reference.crop(kPhone), reference).ok());
    }
    keep(*made, "three-rows.png");
    EXPECT_EQ(made->page().size(), QSize(1200, 1668));
    // Row 2's caption baseline lies 42 below its top at 1112; the text sits just above it.
    bool captioned = false;
    // Looks along one line of pixels, 6 above the baseline, for the first that stands out from the
    // page. This proves that there is a caption without depending on its wording or on the shapes
    // of the font.
    for (int x = 24; x < 200 && !captioned; ++x) captioned = !near(made->page().pixelColor(x, 1112 + 36), kPage, 30);
    EXPECT_TRUE(captioned);
}

// Every row drawn, then the page written and read back: the same pixels and colour space as drawn.
TEST(DetailSheet, AWrittenPageReadsBackAsDrawn) {
    struct Case {
        int rows;
        bool motion;
    };
    const Case cases[] = {{1, false}, {3, false}, {2, true}};
    const QImage picture = phoneScreen();
    const MarkReference tap = tapAt({0.3, 0.6});
    TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << (c.motion ? " motion" : " still"));
        Result<DetailSheet> made = DetailSheet::make(c.rows, c.motion);
        ASSERT_TRUE(made.ok());
        for (int row = 0; row < c.rows; ++row)
            ASSERT_TRUE(made.value().draw(row, "A   Tap at (354, 1534)", picture, tap.crop(kPhone), tap).ok());
        // The cases share one path, so the second and third saves also have to replace an existing
        // page.
        const QString path = temp.file(QStringLiteral("page.png"));
        ASSERT_TRUE(made->save(path).ok());
        QImageReader reader(path);
        const QImage read = reader.read();
        ASSERT_FALSE(read.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(read.colorSpace(), made->page().colorSpace());
        // QImage's comparison takes the pixel format into account, and a decoded PNG needn't have
        // the page's. Bringing both to one format leaves only the pixels to compare.
        EXPECT_TRUE(read.convertToFormat(QImage::Format_ARGB32) == made->page().convertToFormat(QImage::Format_ARGB32));
        // Hidden files are listed too, so a temporary file left behind by the save would be
        // noticed.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"page.png"});
    }
}

// A page that can't be written fails as Qt's writer with the same atomic write did and leaves no file
// behind, neither the page nor a temporary one.
TEST(DetailSheet, AFailedWriteLeavesNoFile) {
    Result<DetailSheet> made = DetailSheet::make(1, false);
    ASSERT_TRUE(made.ok());
    // The page encoded by Qt's own writer gives the plain atomic write below something to store;
    // its failure is the yardstick for the sheet's.
    QByteArray qtPng;
    QBuffer buffer(&qtPng);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(QImageWriter(&buffer, "png").write(made->page()));

    struct Case {
        const char* name;
        QString folder;  // relative to the temp folder; made read-only when asked
        bool readOnly;
    };
    TempFolder temp;
    const Case cases[] = {{"missing folder", QStringLiteral("gone/deeper"), false},
                          {"read-only folder", QStringLiteral("locked"), true},
                          {"a file in the way", QStringLiteral("plain"), false}};
    temp.write(QStringLiteral("plain"), "not a folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = temp.file(c.folder);
        if (c.readOnly) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // Read and execute rights remain, so the folder can still be listed afterwards to show
            // that it is empty.
            ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // Root writes into any folder.
            if (::access(QFile::encodeName(folder).constData(), W_OK) == 0) continue;
        }
        const QString path = folder + QStringLiteral("/page.png");
        // Taken after the case's folder has been set up, so that the folder counts as already
        // there.
        const QStringList before = QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const Result<void> saved = made->save(path);
        ASSERT_FALSE(saved.ok());
        // Tried on the same path right after the save, so both meet the same obstacle and their
        // failures can be compared whole.
        const Result<void> reference = writeFileAtomically(path, qtPng);
        ASSERT_FALSE(reference.ok());
        EXPECT_EQ(saved.failure(), reference.failure());
        EXPECT_FALSE(saved.failure().message.isEmpty());
        // Compared after both attempts, so neither may leave a file or create the missing folders.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
        if (c.readOnly) {
            // The listing above covers only the top level of the temporary folder, so the inside
            // of the locked one needs its own check.
            EXPECT_TRUE(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        }
        // Gives back the right to write, without which the temporary folder could not be cleared
        // of anything inside. For the missing folder the call simply fails, and its result is
        // ignored.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}
