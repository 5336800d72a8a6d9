/*
 * Turns a glyph into vector paths fitted to a rectangle. buildGlyphPaths holds the geometry on a
 * 24 × 24 grid whose y axis points down, pathCache keeps the finished pairs, and fittedGlyphPath
 * picks one part of a pair, scales it and centres it. The paths carry no stroke width or colour;
 * those are up to the code that draws them.
 */
#include "kit/GlimmetGlyphShape.h"

#include "kit/ContinuousShapes.h"

#include <QHash>

namespace glimmet {

// The outline and the solid part start empty and each case fills what it needs, so one of them may
// stay empty. A value that matches no case yields two empty paths.
GlyphPaths buildGlyphPaths(GlimmetGlyph glyph) {
    QPainterPath outline, solid;
    // Under even-odd, a contour lying inside another becomes a hole whatever direction it runs in.
    // brandMark and noteFilled rely on this; separate contours, such as the bars of pause, are
    // simply filled.
    solid.setFillRule(Qt::OddEvenFill);
    switch (glyph) {
        case GlimmetGlyph::brandMark:  // pointer arrow, tip at upper left, with two small slots cut out of its body
                                       // (even-odd holes) and three short rays off its tip
            outline.moveTo(5.2, 5.2);
            outline.lineTo(3.65, 3.65);
            // Each moveTo begins a new stroke, which keeps the three rays apart.
            outline.moveTo(4.1, 9.1);
            outline.lineTo(2, 9.4);
            outline.moveTo(9.1, 4.1);
            outline.lineTo(9.4, 2);
            // The body is one contour: from the left edge round the tip, along the upper edge to
            // the right-hand corner, through the notch, round the tail and back to the lower left.
            // closeSubpath draws the remaining left edge from (8.34, 19.19) up to (6.55, 9.2).
            solid.moveTo(6.55, 9.2);
            solid.cubicTo(6.13, 7.15, 7.42, 6.08, 9.33, 6.85);
            solid.lineTo(20, 11.14);
            solid.cubicTo(22.45, 12.12, 22.33, 14.51, 19.89, 15.21);
            solid.lineTo(17.96, 15.77);
            solid.quadTo(17.5, 15.9, 17.8, 16.3);
            solid.lineTo(19.27, 18.13);
            solid.cubicTo(21.26, 20.61, 17.36, 23.59, 15.5, 21.02);
            solid.lineTo(14.06, 19.03);
            solid.quadTo(13.77, 18.63, 13.44, 18.99);
            solid.lineTo(12.13, 20.44);
            solid.cubicTo(10.54, 22.27, 8.72, 21.44, 8.34, 19.19);
            solid.closeSubpath();
            solid.moveTo(9.47, 12.26);
            solid.cubicTo(9.28, 10.92, 11.28, 10.64, 11.47, 11.98);
            solid.lineTo(11.7, 13.58);
            solid.cubicTo(11.89, 14.92, 9.89, 15.2, 9.7, 13.86);
            solid.closeSubpath();
            // The second slot is the first one moved by (4.08, −0.57): 9.47 + 4.08 = 13.55 and
            // 12.26 − 0.57 = 11.69. Reshape both together or they stop matching.
            solid.moveTo(13.55, 11.69);
            solid.cubicTo(13.36, 10.35, 15.36, 10.07, 15.55, 11.41);
            solid.lineTo(15.78, 13.01);
            solid.cubicTo(15.97, 14.35, 13.97, 14.63, 13.78, 13.29);
            solid.closeSubpath();
            break;
        case GlimmetGlyph::screenshot:  // camera: rounded body with a raised top, lens ring; solid flash dot
            // The body is mirrored about x = 12, so each x on the left has a partner at 24 − x,
            // such as 7.25 and 16.75. An edit on one side needs the same edit on the other.
            outline.moveTo(2, 11);
            outline.cubicTo(2, 7.9, 3.5, 6.5, 6, 6.5);
            outline.quadTo(7.25, 6.5, 8, 5);
            // Continues in the direction in which the previous curve arrives: both control points
            // are (0.75, 1.5) away from (8, 5), on opposite sides, so the shoulder has no kink.
            outline.quadTo(8.75, 3.5, 10.5, 3.5);
            outline.lineTo(13.5, 3.5);
            outline.quadTo(15.25, 3.5, 16, 5);
            outline.quadTo(16.75, 6.5, 18, 6.5);
            outline.cubicTo(20.5, 6.5, 22, 7.9, 22, 11);
            outline.lineTo(22, 15.75);
            outline.quadTo(22, 20.5, 17, 20.5);
            outline.lineTo(7, 20.5);
            outline.quadTo(2, 20.5, 2, 15.75);
            outline.closeSubpath();
            outline.addEllipse(QRectF(8.2, 9.2, 7.6, 7.6));
            solid.addEllipse(QRectF(17.5, 9, 2, 2));
            break;
        case GlimmetGlyph::record:  // ring; solid centre dot
            outline.addEllipse(QRectF(2.5, 2.5, 19, 19));
            // This dot, 10 wide, and the square of stop, 16 wide with radius 4.5, are repeated as
            // numbers in GlimmetIcon::paintRecordStop, which takes only the ring from here. Change
            // both places together.
            solid.addEllipse(QRectF(7, 7, 10, 10));
            break;
        case GlimmetGlyph::stop:  // solid rounded square
            solid.addRoundedRect(QRectF(4, 4, 16, 16), 4.5, 4.5);
            break;
        case GlimmetGlyph::narrate:  // microphone: capsule head, cradle arc, stem and foot
            outline.addRoundedRect(QRectF(8.5, 2, 7, 12), 3.5, 3.5);
            outline.moveTo(5, 10.75);
            // With both control points at the same height the curve goes three quarters of the way
            // towards them: 10.75 + 0.75 × 9.3 = 17.725. The stem that starts at 18 therefore
            // meets the cradle under the stroke.
            outline.cubicTo(5, 20.05, 19, 20.05, 19, 10.75);
            outline.moveTo(12, 18);
            outline.lineTo(12, 22);
            outline.moveTo(9, 22);
            outline.lineTo(15, 22);
            break;
        case GlimmetGlyph::shelf:  // 2 × 2 grid of rounded squares
            // Squares of 7 with a gap of 4 between them leave a margin of 3 on every side: 3 + 7 +
            // 4 + 7 + 3 = 24.
            outline.addRoundedRect(QRectF(3, 3, 7, 7), 2.4, 2.4);
            outline.addRoundedRect(QRectF(14, 3, 7, 7), 2.4, 2.4);
            outline.addRoundedRect(QRectF(3, 14, 7, 7), 2.4, 2.4);
            outline.addRoundedRect(QRectF(14, 14, 7, 7), 2.4, 2.4);
            break;
        case GlimmetGlyph::back:  // chevron pointing left, rounded tip
            outline.moveTo(15.5, 4.5);
            outline.lineTo(8.85, 11.15);
            // The control point (8, 12) is the corner where the two straight lines would meet. The
            // curve cuts it off and turns at x = 8.425, halfway between 8.85 and 8.
            outline.quadTo(8, 12, 8.85, 12.85);
            outline.lineTo(15.5, 19.5);
            break;
        case GlimmetGlyph::collapse:  // chevron pointing down, rounded tip
            // The chevron of back, turned: x here is y there, and y here is 24 minus x there. So
            // (8.85, 11.15) becomes (11.15, 15.15).
            outline.moveTo(4.5, 8.5);
            outline.lineTo(11.15, 15.15);
            outline.quadTo(12, 16, 12.85, 15.15);
            outline.lineTo(19.5, 8.5);
            break;
        case GlimmetGlyph::close:  // diagonal cross
            outline.moveTo(5.5, 5.5);
            outline.lineTo(18.5, 18.5);
            outline.moveTo(5.5, 18.5);
            outline.lineTo(18.5, 5.5);
            break;
        case GlimmetGlyph::more:  // three solid dots in a row
            // The dots are centred at x = 4.5, 12 and 19.5, all on y = 12; the first is 2.6 + 1.9.
            solid.addEllipse(QRectF(2.6, 10.1, 3.8, 3.8));
            solid.addEllipse(QRectF(10.1, 10.1, 3.8, 3.8));
            solid.addEllipse(QRectF(17.6, 10.1, 3.8, 3.8));
            break;
        case GlimmetGlyph::play:  // solid rounded triangle pointing right
            // Mirrored about y = 12: each y has a partner at 24 − y, such as 4.09 and 19.91.
            solid.moveTo(6, 6.1);
            solid.cubicTo(6, 3.65, 7.7, 2.85, 9.85, 4.09);
            solid.lineTo(19.15, 9.65);
            solid.cubicTo(21.37, 10.98, 21.37, 13.02, 19.15, 14.35);
            solid.lineTo(9.85, 19.91);
            solid.cubicTo(7.7, 21.15, 6, 20.35, 6, 17.9);
            solid.closeSubpath();
            break;
        case GlimmetGlyph::pause:  // two solid rounded bars
            solid.addRoundedRect(QRectF(5, 4, 5, 16), 2.5, 2.5);
            solid.addRoundedRect(QRectF(14, 4, 5, 16), 2.5, 2.5);
            break;
        case GlimmetGlyph::trim:  // scissors: two finger rings and two crossing blades
            outline.addEllipse(QRectF(3, 3, 6.5, 6.5));
            outline.addEllipse(QRectF(3, 14.5, 6.5, 6.5));
            // The blade begins on the ring's rim: (8.6, 8.5) is about 3.25, the ring's radius,
            // from its centre (6.25, 6.25). The other blade does the same from the lower ring.
            outline.moveTo(8.6, 8.5);
            outline.lineTo(20.75, 20);
            outline.moveTo(8.6, 15.5);
            outline.lineTo(20.75, 4);
            break;
        case GlimmetGlyph::waveform:  // five vertical bars, middle-out heights
            // Bars stand 4.5 apart and are each centred on y = 12, with lengths 4, 14, 8, 18 and
            // 6.
            outline.moveTo(3, 10);
            outline.lineTo(3, 14);
            outline.moveTo(7.5, 5);
            outline.lineTo(7.5, 19);
            outline.moveTo(12, 8);
            outline.lineTo(12, 16);
            outline.moveTo(16.5, 3);
            outline.lineTo(16.5, 21);
            outline.moveTo(21, 9);
            outline.lineTo(21, 15);
            break;
        case GlimmetGlyph::reset:  // circular arrow with its arrowhead corner at the upper left
            outline.moveTo(3.5, 3.5);
            outline.lineTo(3.5, 9.5);
            outline.lineTo(9.5, 9.5);
            // Goes back to the corner of the arrowhead so that the arc grows out of it; the arc's
            // far end stays open at (3.91, 15.6).
            outline.moveTo(3.5, 9.5);
            outline.cubicTo(5.5, 2.92, 14, 1.36, 18.58, 6.18);
            outline.cubicTo(23.76, 11.65, 20, 21, 12.25, 21);
            outline.cubicTo(8.16, 21, 5.03, 18.74, 3.91, 15.6);
            break;
        case GlimmetGlyph::note:  // speech bubble with a tail at the lower left; three solid dots
            outline.moveTo(2.5, 10.75);
            outline.cubicTo(2.5, 5.55, 6.23, 3, 12, 3);
            outline.cubicTo(17.77, 3, 21.5, 5.55, 21.5, 10.75);
            outline.cubicTo(21.5, 15.88, 18, 18.5, 12, 18.5);
            outline.lineTo(11, 18.5);
            outline.quadTo(9, 20.56, 5.73, 21.06);
            outline.quadTo(4.6, 21.22, 5.12, 20.18);
            outline.quadTo(6, 18.45, 6, 17);
            outline.cubicTo(3.75, 15.77, 2.5, 13.52, 2.5, 10.75);
            outline.closeSubpath();
            solid.addEllipse(QRectF(6.25, 9.65, 2.5, 2.5));
            solid.addEllipse(QRectF(10.75, 9.65, 2.5, 2.5));
            solid.addEllipse(QRectF(15.25, 9.65, 2.5, 2.5));
            break;
        case GlimmetGlyph::noteFilled:  // solid speech bubble; its three dots are holes
            // The bubble reaches 1 unit further out than the path of note, 1.5 against 2.5 at the
            // left. That is close to the 1.075 which a 2.15 stroke adds outside its path, so both
            // bubbles look about equally large.
            solid.moveTo(1.5, 10.75);
            solid.cubicTo(1.5, 5.25, 5.35, 2, 12, 2);
            solid.cubicTo(18.65, 2, 22.5, 5.25, 22.5, 10.75);
            solid.cubicTo(22.5, 16.3, 18.67, 19.5, 12, 19.5);
            solid.lineTo(11.39, 19.5);
            solid.quadTo(9.06, 21.6, 5.73, 22.06);
            solid.cubicTo(4.22, 22.26, 3.48, 21.24, 4.18, 19.8);
            solid.quadTo(4.79, 18.54, 4.92, 17.48);
            solid.cubicTo(2.62, 15.94, 1.5, 13.63, 1.5, 10.75);
            solid.closeSubpath();
            // Same centres as the dots of note, at x = 7.5, 12 and 16.5 on y = 10.9, but 2.7 wide
            // instead of 2.5.
            solid.addEllipse(QRectF(6.15, 9.55, 2.7, 2.7));
            solid.addEllipse(QRectF(10.65, 9.55, 2.7, 2.7));
            solid.addEllipse(QRectF(15.15, 9.55, 2.7, 2.7));
            break;
        case GlimmetGlyph::plus:  // plus sign
            outline.moveTo(4, 12);
            outline.lineTo(20, 12);
            outline.moveTo(12, 4);
            outline.lineTo(12, 20);
            break;
        case GlimmetGlyph::scribble:  // looping freehand stroke
            outline.moveTo(15, 4);
            // The joints stay smooth because the control points before and after each one lie
            // nearly on a line through it, as (1.98, 10.38) and (3.75, 23.35) do around (2.75,
            // 15.92). Moving one means moving the other.
            outline.cubicTo(10.44, 3.74, 1.98, 10.38, 2.75, 15.92);
            outline.cubicTo(3.75, 23.35, 20.4, 17.2, 21.25, 10.58);
            outline.cubicTo(22.03, 4.29, 6.98, 7.89, 8.43, 14.03);
            outline.cubicTo(9.12, 16.95, 14.67, 19.51, 19, 20);
            break;
        case GlimmetGlyph::usb:  // plug: connector, body with a contact line, cable
            // The connector is left open at y = 7, where the body's top edge closes it. The cable
            // likewise starts at 17, the body's bottom edge (7 + 10).
            outline.moveTo(8.5, 7);
            outline.lineTo(8.5, 3.5);
            outline.quadTo(8.5, 2, 10, 2);
            outline.lineTo(14, 2);
            outline.quadTo(15.5, 2, 15.5, 3.5);
            outline.lineTo(15.5, 7);
            outline.moveTo(12, 17);
            outline.lineTo(12, 22);
            outline.addRoundedRect(QRectF(6.5, 7, 11, 10), 2.5, 2.5);
            outline.moveTo(11, 12);
            outline.lineTo(13, 12);
            break;
        case GlimmetGlyph::lock:  // padlock: body, shackle, keyhole line
            outline.addPath(continuousRoundedRectPath(QRectF(4.5, 10, 15, 11.5), 3));
            outline.moveTo(7.5, 10);
            outline.lineTo(7.5, 7);
            // The shackle peaks at 7 − 0.75 × 6 = 2.5, and both its legs end at y = 10 on the
            // body's top edge.
            outline.cubicTo(7.5, 1, 16.5, 1, 16.5, 7);
            outline.lineTo(16.5, 10);
            outline.moveTo(12, 14.5);
            outline.lineTo(12, 17);
            break;
        case GlimmetGlyph::iphone:  // phone outline with an earpiece slot
            outline.addRoundedRect(QRectF(5.5, 2, 13, 20), 3.75, 3.75);
            outline.moveTo(11, 5.5);
            outline.lineTo(13, 5.5);
            break;
        case GlimmetGlyph::ipad:  // tablet outline with a home bar
            outline.addRoundedRect(QRectF(3.5, 2, 17, 20), 3.75, 3.75);
            outline.moveTo(10, 18.5);
            outline.lineTo(14, 18.5);
            break;
        case GlimmetGlyph::qr:  // three finder squares and a stepped line; solid small square
            outline.addRoundedRect(QRectF(3, 3, 6.5, 6.5), 1.65, 1.65);
            outline.addRoundedRect(QRectF(14.5, 3, 6.5, 6.5), 1.65, 1.65);
            outline.addRoundedRect(QRectF(3, 14.5, 6.5, 6.5), 1.65, 1.65);
            outline.moveTo(14.5, 21);
            outline.lineTo(14.5, 18);
            outline.lineTo(18, 18);
            outline.lineTo(18, 14.5);
            outline.lineTo(21, 14.5);
            solid.addRoundedRect(QRectF(19, 19, 3, 3), 1, 1);
            break;
        case GlimmetGlyph::check:  // ring with a check mark
            outline.addEllipse(QRectF(2.5, 2.5, 19, 19));
            outline.moveTo(7.85, 12.15);
            outline.lineTo(10.65, 14.95);
            outline.lineTo(16.45, 8.95);
            break;
        case GlimmetGlyph::bolt:  // solid lightning bolt
            // The bolt looks the same after a half turn about (12, 12): each point (x, y) has a
            // partner at (24 − x, 24 − y), such as (14.43, 9.4) and (9.57, 14.6). Edit points in
            // such pairs.
            solid.moveTo(13.13, 2.34);
            solid.cubicTo(14.28, 0.96, 15.78, 1.6, 15.49, 3.34);
            solid.lineTo(14.43, 9.4);
            solid.lineTo(18.77, 9.4);
            solid.cubicTo(20.34, 9.4, 20.78, 10.55, 19.74, 11.84);
            solid.lineTo(10.87, 21.66);
            solid.cubicTo(9.72, 23.04, 8.22, 22.4, 8.51, 20.66);
            solid.lineTo(9.57, 14.6);
            solid.lineTo(5.23, 14.6);
            solid.cubicTo(3.66, 14.6, 3.22, 13.45, 4.26, 12.16);
            solid.closeSubpath();
            break;
        case GlimmetGlyph::restore:  // return arrow: arrowhead pointing left, path curving back down
            outline.moveTo(9, 4.5);
            outline.lineTo(3.5, 10);
            outline.lineTo(9, 15.5);
            outline.moveTo(3.5, 10);
            outline.lineTo(15.5, 10);
            // The two curves mirror each other about y = 15 and together make the turn from y = 10
            // down to y = 20.
            outline.cubicTo(18.52, 10, 20.5, 12, 20.5, 15);
            outline.cubicTo(20.5, 18, 18.52, 20, 15.5, 20);
            outline.lineTo(12.5, 20);
            break;
        case GlimmetGlyph::delete_:  // trash can: lid, handle, tapered body, two slats
            outline.moveTo(3, 6);
            outline.lineTo(21, 6);
            outline.moveTo(8.5, 6);
            outline.lineTo(8.5, 4.5);
            outline.quadTo(8.5, 2, 11, 2);
            outline.lineTo(13, 2);
            outline.quadTo(15.5, 2, 15.5, 4.5);
            outline.lineTo(15.5, 6);
            // The body is open at the top because the lid line at y = 6 covers it. Its sides, and
            // the slats, are mirrored about x = 12.
            outline.moveTo(5, 6);
            outline.lineTo(5.82, 17.8);
            outline.quadTo(6.1, 21.5, 9.84, 21.5);
            outline.lineTo(14.16, 21.5);
            outline.quadTo(17.9, 21.5, 18.18, 17.8);
            outline.lineTo(19, 6);
            outline.moveTo(10, 10.5);
            outline.lineTo(10.25, 17);
            outline.moveTo(14, 10.5);
            outline.lineTo(13.75, 17);
            break;
        case GlimmetGlyph::photoMissing:  // picture frame with a mountain line; solid sun dot
            outline.addRoundedRect(QRectF(2.5, 3.5, 19, 17), 4.5, 4.5);
            // Begins on the frame's rounded corner, about 4.5 from that corner's centre (7, 16),
            // and the line ends at x = 21.5 on the right edge. Resizing the frame means moving
            // both ends.
            outline.moveTo(3.25, 18.5);
            outline.lineTo(7, 14.75);
            outline.quadTo(8.75, 13, 10.5, 14.75);
            outline.lineTo(11.25, 15.5);
            outline.lineTo(15.25, 11.5);
            outline.quadTo(17, 9.75, 18.75, 11.5);
            outline.lineTo(21.5, 14.25);
            solid.addEllipse(QRectF(6.2, 7.2, 3.6, 3.6));
            break;
    }
    return {outline, solid};
}

namespace {
const QHash<GlimmetGlyph, GlyphPaths>& pathCache() {
    // Initialisation of a function-local static runs once even if several threads arrive together,
    // and the table is only read afterwards.
    static const QHash<GlimmetGlyph, GlyphPaths> cache = [] {
        QHash<GlimmetGlyph, GlyphPaths> built;
        built.reserve(int(kGlyphCount));
        for (GlimmetGlyph glyph : allGlyphs()) built.insert(glyph, buildGlyphPaths(glyph));
        return built;
    }();
    return cache;
}
}  // namespace

GlyphPaths cachedGlyphPaths(GlimmetGlyph glyph) {
    const auto& cache = pathCache();
    const auto found = cache.constFind(glyph);
    return found != cache.constEnd() ? *found : buildGlyphPaths(glyph);
}

QPainterPath GlimmetGlyphShape::path(const QRectF& rect) const { return fittedGlyphPath(glyph, part, rect); }

QPainterPath fittedGlyphPath(GlimmetGlyph glyph, GlyphPart part, const QRectF& rect) {
    const qreal s = std::min(rect.width(), rect.height()) / 24;
    // The negated comparison rejects a NaN scale as well as zero and negative ones.
    if (!(s > 0)) return {};
    const GlyphPaths paths = cachedGlyphPaths(glyph);
    const QPainterPath& chosen = part == GlyphPart::outline ? paths.outline : paths.solid;
    if (chosen.isEmpty()) return {};
    // Scale first, then centre: grid (x, y) lands at (midX + s·(x − 12), midY + s·(y − 12)).
    QTransform transform;
    // QTransform applies the later call to points first, so translate is written before scale. A
    // 48 × 30 rectangle at the origin gives s = 1.25 and an offset of (9, 0), which puts grid
    // point (12, 12) at (24, 15), the centre.
    transform.translate(rect.center().x() - 12 * s, rect.center().y() - 12 * s);
    transform.scale(s, s);
    QPainterPath fitted = transform.map(chosen);
    // Keeps the chosen part's fill rule on the mapped copy, since the holes depend on it.
    fitted.setFillRule(chosen.fillRule());
    return fitted;
}

}  // namespace glimmet
