// glimmet_kit_preview [output folder]: writes PNG sheets of the kit, rendered offscreen at twice the size.
#include "kit/Animator.h"
#include "kit/GlimmetGlyph.h"
#include "kit/GlimmetGlyphShape.h"
#include "kit/GlimmetIcon.h"
#include "kit/KitFont.h"
#include "kit/SteppedFrameClock.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

using namespace glimmet;

namespace {

constexpr qreal kScale = 2;
const QColor kBackground(28, 28, 32);

QImage canvas(int width, int height) {
    QImage image(int(width * kScale), int(height * kScale), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kScale);
    image.fill(kBackground);
    return image;
}

bool save(const QImage& image, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (!image.save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Each glyph at 16, 24 and 32 points: the icon as views draw it, then its outline part alone, then its solid part.
QImage glyphSheet() {
    const int sizes[] = {16, 24, 32};
    const int rowHeight = 40, labelWidth = 110, cell = 44;
    QImage image = canvas(labelWidth + cell * 9 + 10, rowHeight * int(kGlyphCount + 1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(KitFont::font(11, QFont::Medium, &image));
    p.setPen(QColor(255, 255, 255, 150));
    const char* groups[] = {"icon", "outline", "solid"};
    for (int g = 0; g < 3; ++g)
        p.drawText(QRectF(labelWidth + g * cell * 3, 0, cell * 3, rowHeight), Qt::AlignCenter, groups[g]);
    int row = 1;
    for (GlimmetGlyph glyph : allGlyphs()) {
        const qreal y = row * rowHeight;
        p.setPen(QColor(255, 255, 255, 200));
        p.drawText(QRectF(8, y, labelWidth, rowHeight), Qt::AlignVCenter, glyphRawValue(glyph));
        for (int g = 0; g < 3; ++g) {
            for (int i = 0; i < 3; ++i) {
                const int side = sizes[i];
                const QRectF box(labelWidth + (g * 3 + i) * cell + (cell - side) / 2.0, y + (rowHeight - side) / 2.0,
                                 side, side);
                p.fillRect(box, QColor(255, 255, 255, 10));
                if (g == 0) {
                    GlimmetIcon::paint(p, box, glyph, Qt::white);
                } else if (g == 1) {
                    QPen pen(Qt::white, GlimmetIcon::strokeWidth(side), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
                    p.strokePath(fittedGlyphPath(glyph, GlyphPart::outline, box), pen);
                } else {
                    p.fillPath(fittedGlyphPath(glyph, GlyphPart::solid, box), Qt::white);
                }
            }
        }
        ++row;
    }
    return image;
}

// The record/stop morph in eleven steps.
QImage morphStrip() {
    QImage image = canvas(11 * 40 + 10, 50);
    QPainter p(&image);
    for (int i = 0; i <= 10; ++i)
        GlimmetIcon::paintRecordStop(p, QRectF(10 + i * 40, 13, 24, 24), i / 10.0, QColor(255, 69, 58));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!KitFont::ensureLoaded()) std::fprintf(stderr, "Inter is not installed; text falls back\n");
    QApplication::setFont(KitFont::font(13, QFont::Normal));
    // Every animation lands at once: the sheets show resting states.
    Animator animator(new SteppedFrameClock, /*reduceMotion=*/false);
    Animator::setShared(&animator);

    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("kit-preview"));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(dir.path()));
        return 1;
    }
    bool ok = save(glyphSheet(), dir, "glyphs.png");
    ok &= save(morphStrip(), dir, "record-stop-morph.png");
    Animator::setShared(nullptr);
    return ok ? 0 : 1;
}
