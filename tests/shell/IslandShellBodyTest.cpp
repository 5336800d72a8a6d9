/*
 * Checks that a shell painted by a body that reuses its composed image matches one drawn straight,
 * and that the area the body reports holds the shell and its shadow. Both tests paint on
 * transparent canvases and read the pixels back. The first takes a single body through a list of
 * shells in order, so whatever it kept from one shell is still there when the next is painted. The
 * second scans a drawn shell for paint outside its bounds.
 */
#include "shell/IslandShellBody.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>

using namespace glimmet;

namespace {

QImage canvas() {
    QImage image(1044, 904, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The largest difference in any channel, and where.
struct Difference {
    // Zero means the two pictures are equal; `at` then stays at its default, (0, 0).
    int most = 0;
    QPoint at;
};

// Reads the rows as raw 32-bit pixels, which fits the format canvas() creates. The size comes from
// `a`, so `b` must be at least as large. Only a strictly larger difference replaces the last one,
// so a tie reports the first pixel in row order.
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int channel = std::max({std::abs(qAlpha(p[x]) - qAlpha(q[x])), std::abs(qRed(p[x]) - qRed(q[x])),
                                          std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x]))});
            if (channel > d.most) d = {channel, QPoint(x, y)};
        }
    }
    return d;
}

}  // namespace

// The composed body is the very picture the rings and fills make: at rest, resized over the model it
// already holds, mid-spring at sub-pixel places, fading, as the pill (too low for its corners to part), tiny, and
// through painters that move or scale.
TEST(IslandShellBody, PaintsTheSamePixelsAsDrawingStraight) {
    struct Case {
        const char* what;
        QRectF shell;
        double radius;
        double opacity;
        QTransform transform;
    };
    const Case cases[] = {
        {"at rest", QRectF(344, 486, 356, 386), 26, 1, {}},
        {"taller, its model kept", QRectF(344, 486, 356, 420), 26, 1, {}},
        {"wider, its model kept", QRectF(330, 486, 384, 420), 26, 1, {}},
        {"odd width", QRectF(343.5, 486, 357, 386), 26, 1, {}},
        {"mid-spring", QRectF(344.37, 492.81, 355.26, 379.38), 26.4, 0.93, {}},
        {"fading in", QRectF(351.9, 531.02, 340.2, 341.7), 26, 0.06, {}},
        {"wide", QRectF(22.25, 300.5, 999.5, 571.5), 20, 1, {}},
        {"pill", QRectF(372, 818, 300, 54), 27, 1, {}},
        {"narrow and tall", QRectF(460, 200, 124, 600), 40, 0.7, {}},
        {"tiny", QRectF(462, 828, 120, 44), 22, 1, {}},
        {"moved by whole pixels", QRectF(344.37, 492.81, 355.26, 379.38), 26.4, 0.93,
         QTransform::fromTranslate(-7, 12)},
        {"moved by a fraction", QRectF(344, 486, 356, 386), 26, 1, QTransform::fromTranslate(0.5, 0.25)},
        {"scaled", QRectF(144, 86, 356, 386), 26, 1, QTransform::fromScale(1.5, 1.5)},
    };
    // One body serves the whole list, so the order of the cases matters: with a fresh body for
    // each, there would be no model to keep.
    IslandShellBody body;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage straight = canvas();
        {
            QPainter painter(&straight);
            painter.setTransform(c.transform);
            IslandShellBody::draw(painter, c.shell, c.radius, c.opacity);
        }
        // Twice: the second paint lays on the image the first composed.
        for (int round = 0; round < 2; ++round) {
            QImage composed = canvas();
            {
                QPainter painter(&composed);
                painter.setTransform(c.transform);
                body.paint(painter, c.shell, c.radius, c.opacity);
            }
            const Difference d = compare(straight, composed);
            EXPECT_EQ(d.most, 0) << "at " << d.at.x() << "," << d.at.y();
        }
    }
}

TEST(IslandShellBody, BoundsHoldTheShadowAndTheShell) {
    const QRectF shell(344.5, 486.25, 356, 386);
    const QRect area = IslandShellBody::bounds(shell);
    // The shell ends at (700.5, 872.25) and the area at (723, 904). That leaves 22.5 at the left
    // and right, 13.25 above and 31.75 below, as the shadow reaches further down than up.
    EXPECT_EQ(area, QRect(322, 473, 401, 431));
    QImage image = canvas();
    {
        QPainter painter(&image);
        IslandShellBody::draw(painter, shell, 26, 1);
    }
    image.save(QStringLiteral(GLIMMET_BINARY_DIR "/tests/shell/island-shell-body.png"));
    std::optional<QPoint> stray;
    for (int y = 0; y < image.height() && !stray; ++y) {
        for (int x = 0; x < image.width() && !stray; ++x) {
            if (!area.contains(x, y) && qAlpha(image.pixel(x, y)) != 0) stray = QPoint(x, y);
        }
    }
    // The message is evaluated only when the check fails, so an empty `stray` is not dereferenced.
    EXPECT_FALSE(stray) << stray->x() << "," << stray->y();
    // A drawing without a shadow would pass the scan too, so this looks for paint just under the
    // middle of the bottom edge.
    EXPECT_GT(qAlpha(image.pixel(522, 872 + 8)), 0);
}
