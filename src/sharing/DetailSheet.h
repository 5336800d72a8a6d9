#pragma once

#include "platform/Result.h"
#include "sharing/MarkReference.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <utility>

namespace glimmet {

// One PNG page of the details handed to a coding agent: up to three rows, each with a caption, the
// whole picture with one mark drawn on it and an ink-free close-up of the marked region with four
// pointers aimed at the mark's target. Recording rows are taller, leaving room under the close-up for
// the frames just before and after the mark. A plain value owned by one thread.
//
// The page is laid out from its bottom edge up; every coordinate here is already converted to the
// bitmap's own (origin top-left, y down).
class DetailSheet {
public:
    static constexpr int kWidth = 1200;
    static constexpr int kStillRowHeight = 556;
    static constexpr int kMotionRowHeight = 772;
    static constexpr QSizeF kCloseUpBox{804, 450};

    static QFont emphasisFont();
    static QFont bodyFont();
    static QColor emphasisColor();
    static QColor bodyColor();

    // A blank page of `rows` rows (1 to 3 in practice); fails as an unknown write failure when the
    // bitmap can't be made. `spare`, the bitmap of a page done with (release()), is drawn on again when
    // it has the size, sparing a new one's memory.
    static Result<DetailSheet> make(int rows, bool motion, QImage spare = {});

    int height() const { return m_height; }
    int rowHeight() const { return m_rowHeight; }
    // The y of the row's upper edge.
    int rowTop(int row) const { return row * m_rowHeight; }
    // The box a row's whole picture is fitted into.
    static QSizeF pictureBox(bool motion) { return {320, double((motion ? kMotionRowHeight : kStillRowHeight) - 92)}; }
    const QImage& page() const { return m_page; }
    // The page's bitmap, leaving the sheet empty.
    QImage release() && { return std::move(m_page); }

    // One row: `image` is the picture without ink, `crop` the close-up in its pixels. Fails as a corrupt
    // file when `crop` lies outside the picture, after the caption, the picture and its mark are drawn.
    Result<void> draw(int row, const QString& title, const QImage& image, const QRect& crop,
                      const MarkReference& reference);

    // A row's pictures made ahead, each already shrunk to about the size it is drawn at, so a row can
    // be drawn long after its picture is gone. `size` is the picture's own pixel size and `cut` the
    // part of `crop` inside it, the close-up's own size; a null close-up means the crop missed.
    struct Shown {
        QImage whole;
        QSizeF size;
        QImage closeUp;
        QSizeF cut;
    };
    Result<void> draw(int row, const QString& title, const Shown& shown, const QRect& crop,
                      const MarkReference& reference);

    // The size a picture of `size` takes in `box`: shrunk to fit, never enlarged.
    static QSizeF fitted(QSizeF size, QSizeF box);
    // Draws `image` shrunk (never enlarged) to fit `box`, centred with its bottom-left corner on whole
    // pixels, and returns where it went.
    QRectF fit(const QImage& image, const QRectF& box) { return fit(image, image.size(), box); }
    // The same for a picture of `size` pixels that `image` shows at another size.
    QRectF fit(const QImage& image, QSizeF size, const QRectF& box);
    // One line of body text with its baseline starting at `origin`; neither wrapped nor shortened.
    void caption(const QString& text, QPointF origin);

    // The page as PNG, written atomically; an encoding failure writes nothing.
    Result<void> save(const QString& path) const;

private:
    DetailSheet() = default;
    void text(const QString& text, QPointF origin, const QFont& font, const QColor& color);

    QImage m_page;
    int m_height = 0;
    int m_rowHeight = 0;
};

}  // namespace glimmet
