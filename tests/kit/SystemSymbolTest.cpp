/*
 * Tests the symbols drawn by name, by painting them in white on a transparent square and comparing
 * images or single alphas. Known names must differ from an unknown one, and the unknown one must
 * leave the image untouched. Point probes then tell filled symbols from stroked ones.
 */
#include "kit/SystemSymbol.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace glimmet;

namespace {

// With the default side of 48 a unit of the 24-unit grid covers two pixels, so grid points are
// doubled to find their pixel.
QImage render(const QString& name, int side = 48) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SystemSymbol::paint(painter, QRectF(0, 0, side, side), name, side, QFont::Normal, Qt::white);
    return image;
}

// The unnamed namespace keeps this apart from the helper of the same name and signature in
// GlimmetIconTest.cpp.
int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

}  // namespace

TEST(SystemSymbol, TheIslandsSymbolsAreKnownAndUnknownNamesDrawNothing) {
    for (const char* name : {"return", "shift", "delete.left", "checkmark", "chevron.up.chevron.down",
                             "photo.badge.exclamationmark", "exclamationmark.triangle.fill"}) {
        // Names the symbol in a failure message, as the loop shares its expectations.
        SCOPED_TRACE(name);
        EXPECT_TRUE(SystemSymbol::isKnown(QLatin1String(name)));
        EXPECT_NE(render(QLatin1String(name)), render(QStringLiteral("no.such.symbol")));
    }
    EXPECT_FALSE(SystemSymbol::isKnown(QStringLiteral("no.such.symbol")));
    QImage empty(48, 48, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    // This completes the loop above: differing from the unknown name's image means something was
    // drawn only because that image is blank.
    EXPECT_EQ(render(QStringLiteral("no.such.symbol")), empty);
}

TEST(SystemSymbol, AFilledSymbolIsSolidWithItsMarkCutOut) {
    EXPECT_TRUE(SystemSymbol::isFilled(QStringLiteral("exclamationmark.triangle.fill")));
    EXPECT_FALSE(SystemSymbol::isFilled(QStringLiteral("checkmark")));
    const QImage triangle = render(QStringLiteral("exclamationmark.triangle.fill"));
    // Grid point (12, 12) lies in the bar of the mark, (8, 18) in the solid triangle beside it.
    EXPECT_EQ(alphaAt(triangle, 24, 24), 0) << "the mark is a hole";
    EXPECT_EQ(alphaAt(triangle, 16, 36), 255);
    // A stroked symbol leaves its inside open.
    const QImage photo = render(QStringLiteral("photo.badge.exclamationmark"));
    // The pixel is grid point (10, 7), within the picture's frame but on none of its strokes.
    EXPECT_EQ(alphaAt(photo, 20, 14), 0);
}
