/*
 * Draws the rows of one page into a single opaque bitmap and encodes it as PNG. make() fixes the
 * row and page heights and gets the bitmap, draw() fills one row at an offset that follows from
 * its index, and save() writes out what is there. The helpers each open their own QPainter on that
 * shared bitmap, and Qt allows one active painter per image, so a painter must end before the next
 * helper runs.
 */
#include "sharing/DetailSheet.h"

#include "kit/KitFont.h"
#include "media/PngEncoder.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrors.h"
#include "store/MarkStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace glimmet {

namespace {

constexpr double kMargin = 24;
constexpr double kCaptionDrop = 42;
constexpr double kLabelX = 1020;
constexpr double kPictureTop = 68;  // the picture box ends 24 above the row's bottom, 92 shorter than the row
// Within a row the close-up box spans x 372 to 1176 and y 74 to 524. A pointer reaches 15 pixels
// out (gap plus length): to 357 on the left, clear of the picture box ending at 344, and to 539
// below, inside a still row's 556.
constexpr QPointF kCloseUpAt(372, 74);
constexpr double kPointerGap = 2;
constexpr double kPointerLength = 13;
constexpr double kPointerHalfWidth = 9;

QFont interAt(int pixels, QFont::Weight weight) {
    KitFont::ensureLoaded();
    QFont font(KitFont::family());
    font.setPixelSize(pixels);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level), 1); }

void triangle(QPainter& painter, QPointF apex, QPointF a, QPointF b) {
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(QPolygonF({apex, a, b}));
    path.closeSubpath();
    painter.fillPath(path, painter.brush());
}

}  // namespace

QFont DetailSheet::emphasisFont() {
    static const QFont font = interAt(28, QFont::Bold);
    return font;
}

QFont DetailSheet::bodyFont() {
    static const QFont font = interAt(21, QFont::Normal);
    return font;
}

QColor DetailSheet::emphasisColor() { return QColor::fromRgbF(1, 0.58f, 0.22f, 1); }

QColor DetailSheet::bodyColor() { return grey(0.85); }

Result<DetailSheet> DetailSheet::make(int rows, bool motion, QImage spare) {
    DetailSheet sheet;
    sheet.m_rowHeight = motion ? kMotionRowHeight : kStillRowHeight;
    sheet.m_height = rows * sheet.m_rowHeight;
    if (rows <= 0) return fileErrors::writeUnknown();
    // Filled opaque before anything is drawn, the page never needs alpha; without it the PNG has three
    // channels to compress instead of four.
    if (spare.size() == QSize(kWidth, sheet.m_height) && spare.format() == QImage::Format_RGB32)
        sheet.m_page = std::move(spare);
    else
        sheet.m_page = QImage(kWidth, sheet.m_height, QImage::Format_RGB32);
    if (sheet.m_page.isNull()) return fileErrors::writeUnknown();
    sheet.m_page.fill(grey(0.09));
    return sheet;
}

void DetailSheet::text(const QString& line, QPointF origin, const QFont& font, const QColor& color) {
    QPainter painter(&m_page);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(origin, line);
}

void DetailSheet::caption(const QString& line, QPointF origin) { text(line, origin, bodyFont(), bodyColor()); }

QSizeF DetailSheet::fitted(QSizeF size, QSizeF box) {
    // 1920x1080 in the 804x450 box scales by min(0.419, 0.417, 1) to 800x450; 200x100 keeps its
    // size. An empty `size` would divide by zero, which fit() rules out beforehand.
    const double scale = std::min({box.width() / size.width(), box.height() / size.height(), 1.0});
    return size * scale;
}

QRectF DetailSheet::fit(const QImage& image, QSizeF size, const QRectF& box) {
    if (image.isNull() || size.isEmpty()) return {};
    const QSizeF shown = fitted(size, box.size());
    const double width = shown.width(), height = shown.height();
    // Whole pixels are counted from the page's bottom edge, as the layout is.
    const double x = std::round(box.center().x() - width / 2);
    // On a one-row still page the picture box is centred on y 300. A 1000x333 picture is shown
    // 106.56 high: 556 - 300 - 53.28 rounds to 203, so its lower edge lands on y 353 and the upper
    // one stays fractional at 246.44.
    const double fromBottom = std::round((m_height - box.center().y()) - height / 2);
    const QRectF drawn(x, m_height - fromBottom - height, width, height);
    QPainter painter(&m_page);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(drawn, image);
    return drawn;
}

Result<void> DetailSheet::draw(int row, const QString& title, const QImage& image, const QRect& crop,
                               const MarkReference& reference) {
    // copy() pads whatever lies outside the image and takes a null rectangle to mean the whole
    // image, so the crop is trimmed first and a miss becomes a null close-up.
    const QRect cut = crop.intersected(image.rect());
    return draw(row, title, Shown{image, image.size(), cut.isEmpty() ? QImage() : image.copy(cut), cut.size()}, crop,
                reference);
}

Result<void> DetailSheet::draw(int row, const QString& title, const Shown& shown, const QRect& crop,
                               const MarkReference& reference) {
    const double top = rowTop(row);
    text(title, {kMargin, top + kCaptionDrop}, emphasisFont(), emphasisColor());
    text(QStringLiteral("Without markup"), {kLabelX, top + kCaptionDrop}, bodyFont(), bodyColor());

    const QRectF picture =
        fit(shown.whole, shown.size,
            QRectF(QPointF(kMargin, top + kPictureTop), pictureBox(m_rowHeight == kMotionRowHeight)));
    {
        // The clip keeps ink that runs past the picture's edge off the rest of the row. The block
        // ends this painter before fit() opens its own.
        QPainter painter(&m_page);
        painter.setClipRect(picture);
        MarkStyle(picture).paint(painter, {reference.mark}, std::numeric_limits<double>::max());
    }

    // Has to come before the pointers, whose position divides by the crop's width and height.
    if (shown.closeUp.isNull() || shown.cut.isEmpty()) return fileErrors::corruptFile();
    const QRectF closeUp = fit(shown.closeUp, shown.cut, QRectF(kCloseUpAt + QPointF(0, top), kCloseUpBox));

    // Maps the target from picture pixels to the page. A 400x300 crop at x 100, wholly inside the
    // picture, is drawn unscaled from x 574; a target at x 200 then gives 574 + 400 * 100 / 400 =
    // 674.
    const double px = closeUp.left() + closeUp.width() * (reference.target.x() - crop.x()) / crop.width();
    const double py = closeUp.top() + closeUp.height() * (reference.target.y() - crop.y()) / crop.height();
    {
        QPainter painter(&m_page);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(QColor::fromRgbF(1, 0.53f, 0.1f, 1));
        const double near = kPointerGap, far = kPointerGap + kPointerLength, half = kPointerHalfWidth;
        const double left = closeUp.left(), right = closeUp.right(), upper = closeUp.top(), lower = closeUp.bottom();
        // Below, left, above, right: each apex is the end nearest the close-up and shares the
        // target's column or row, while the whole pointer stays outside the close-up and hides
        // none of it.
        triangle(painter, {px, lower + near}, {px - half, lower + far}, {px + half, lower + far});
        triangle(painter, {left - near, py}, {left - far, py - half}, {left - far, py + half});
        triangle(painter, {px, upper - near}, {px - half, upper - far}, {px + half, upper - far});
        triangle(painter, {right + near, py}, {right + far, py - half}, {right + far, py + half});
        painter.fillRect(QRectF(kMargin, top + m_rowHeight - 1, kWidth - 2 * kMargin, 1), grey(0.25));
    }
    return {};
}

Result<void> DetailSheet::save(const QString& path) const {
    // Mostly flat grey: runs compress it about as well as zlib, in a fraction of the time.
    const QByteArray png = PngEncoder::encode(m_page, PngEncoder::Compression::runs);
    if (png.isEmpty()) return fileErrors::writeUnknown();
    return writeFileAtomically(path, png);
}

}  // namespace glimmet
