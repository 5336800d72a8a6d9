/*
 * Builds the app icon from one set of proportions and puts it out either through a QPainter or as
 * SVG text. Both routes first make an IconGeometry for their square, then lay down the same three
 * layers in the same order: the gradient tile, the stroked outline and the filled solid. The pixel
 * sizes come from the painter route. A change to the geometry or the colours therefore reaches
 * both outputs, while a change to the layers has to be made in paint() and in svg().
 */
#include "kit/AppIconArt.h"

#include "kit/ContinuousShapes.h"
#include "kit/GlimmetGlyphShape.h"
#include "kit/GlimmetIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace glimmet {

namespace {

// The SVG header in svg() spells the same 256 out in its width, height and viewBox, so they have
// to change together.
constexpr qreal kCanvas = 256;
const QColor kTileTop(0x4a, 0x4a, 0x52);
const QColor kTileBottom(0x16, 0x16, 0x1a);
const QColor kInk(0xf5, 0xf5, 0xf7);

// Where each part lies on a canvas of `side`: the tile inset by 1/16, the mark on 5/8 of it.
struct IconGeometry {
    QPainterPath tile;
    QPainterPath outline;
    QPainterPath solid;
    qreal strokeWidth;
    QRectF tileRect;

    explicit IconGeometry(const QRectF& rect) {
        // The shorter side rules, so in a wide or tall rectangle the icon stays square and centred
        // instead of stretching.
        const qreal side = std::min(rect.width(), rect.height());
        const QPointF centre = rect.center();
        tileRect = QRectF(centre.x() - side * 7 / 16, centre.y() - side * 7 / 16, side * 7 / 8, side * 7 / 8);
        // The radius is a fifth of the whole side, not of the tile. The bend takes 0.2 × 1.529 ≈
        // 0.306 of the side, less than half the tile (0.4375), so the corners keep their
        // continuous curve at any size.
        tile = continuousRoundedRectPath(tileRect, side * 0.2);
        const qreal markSide = side * 5 / 8;
        const QRectF mark(centre.x() - markSide / 2, centre.y() - markSide / 2, markSide, markSide);
        outline = fittedGlyphPath(GlimmetGlyph::brandMark, GlyphPart::outline, mark);
        solid = fittedGlyphPath(GlimmetGlyph::brandMark, GlyphPart::solid, mark);
        strokeWidth = GlimmetIcon::strokeWidth(markSide);
    }
};

// Writes plain decimals with a point whatever the locale, as SVG needs: 16 becomes "16.00".
QByteArray number(qreal value) { return QByteArray::number(value, 'f', 2); }

QByteArray svgPathData(const QPainterPath& path) {
    QByteArray d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += 'M' + number(e.x) + ' ' + number(e.y) + ' ';
        } else if (e.isLineTo()) {
            d += 'L' + number(e.x) + ' ' + number(e.y) + ' ';
        } else if (e.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            d += 'C' + number(e.x) + ' ' + number(e.y) + ' ' + number(c2.x) + ' ' + number(c2.y) + ' ' + number(end.x) +
                 ' ' + number(end.y) + ' ';
            // Qt stores a cubic as one curve element followed by two data elements. All three were
            // read above, so the loop steps over the other two.
            i += 2;
        }
    }
    return d.trimmed();
}

QByteArray colorText(const QColor& color) { return color.name(QColor::HexRgb).toLatin1(); }

}  // namespace

void AppIconArt::paint(QPainter& painter, const QRectF& rect) {
    const IconGeometry g(rect);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(g.tileRect.topLeft(), g.tileRect.bottomLeft());
    fill.setColorAt(0, kTileTop);
    fill.setColorAt(1, kTileBottom);
    painter.fillPath(g.tile, fill);
    QPen pen(kInk, g.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.strokePath(g.outline, pen);
    painter.fillPath(g.solid, kInk);
    painter.restore();
}

QImage AppIconArt::image(int side) {
    QImage picture(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the drawing leaves the margin untouched, so it has to
    // be cleared first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    paint(painter, QRectF(0, 0, side, side));
    painter.end();
    return picture;
}

QByteArray AppIconArt::svg() {
    const IconGeometry g(QRectF(0, 0, kCanvas, kCanvas));
    QByteArray text;
    text += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    // User-space units make the gradient run over the tile's own height, from 16.00 to 240.00, as
    // in paint().
    text += "  <defs>\n    <linearGradient id=\"tile\" x1=\"0\" y1=\"" + number(g.tileRect.top()) +
            "\" x2=\"0\" y2=\"" + number(g.tileRect.bottom()) + "\" gradientUnits=\"userSpaceOnUse\">\n";
    text += "      <stop offset=\"0\" stop-color=\"" + colorText(kTileTop) + "\"/>\n";
    text += "      <stop offset=\"1\" stop-color=\"" + colorText(kTileBottom) + "\"/>\n";
    text += "    </linearGradient>\n  </defs>\n";
    text += "  <path fill=\"url(#tile)\" d=\"" + svgPathData(g.tile) + "\"/>\n";
    text += "  <path fill=\"none\" stroke=\"" + colorText(kInk) + "\" stroke-width=\"" + number(g.strokeWidth) +
            "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"" + svgPathData(g.outline) + "\"/>\n";
    // Even-odd is the default rule of QPainterPath; SVG's own default is nonzero, which can fill
    // holes.
    text += "  <path fill=\"" + colorText(kInk) + "\" fill-rule=\"evenodd\" d=\"" + svgPathData(g.solid) + "\"/>\n";
    text += "</svg>\n";
    return text;
}

QIcon AppIconArt::icon() {
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(image(side)));
    return icon;
}

}  // namespace glimmet
