/*
 * Draws marks over images and encodes the result as PNG. Both picture functions decode the source,
 * burn in the marks that have no end and encode; one returns the bytes and the other hands them to
 * an atomic file write. Burning goes through the same draw function that other code can call for a
 * single moment.
 */
#include "sharing/MarkedMedia.h"

#include "media/PngEncoder.h"
#include "platform/AtomicFile.h"
#include "platform/FileErrors.h"
#include "store/MarkStyle.h"
#include "store/RasterThread.h"
#include "store/StillDecoder.h"

#include <QPainter>
#include <QPaintDevice>

#include <limits>

namespace glimmet {

void MarkedMedia::draw(const QList<ClipTimeline::Mark>& marks, double time, QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (!device) return;
    // The style is built from the device's full size, so a painter on a larger image gets its
    // marks laid out for that size.
    MarkStyle(QRectF(0, 0, device->width(), device->height())).paint(painter, marks, time);
}

bool MarkedMedia::burn(QImage& image, const QList<ClipTimeline::Mark>& marks) {
    bool drawn = false;
    const auto paint = [&] {
        QPainter painter(&image);
        if (!painter.isActive()) return;
        // Only marks without an end show at the end of all time, each with every sample.
        draw(marks, std::numeric_limits<double>::max(), painter);
        drawn = true;
    };
    // The lambda works on local references and its result is read on the next line, so the
    // painting has to be over when this call returns.
    paintOnRasterThread(paint);
    return drawn;
}

Result<void> MarkedMedia::picture(const QString& source, const QList<ClipTimeline::Mark>& marks,
                                  const QString& destination) {
    const Result<QByteArray> png = encodePicture(source, marks);
    if (!png) return png.failure();
    return writeFileAtomically(destination, *png);
}

Result<QByteArray> MarkedMedia::encodePicture(const QString& source, const QList<ClipTimeline::Mark>& marks) {
    std::optional<QImage> image = StillDecoder::decode(source);
    if (!image) return fileErrors::corruptFile();
    if (!burn(*image, marks)) return fileErrors::writeUnknown();
    QByteArray png = PngEncoder::encode(*image);
    if (png.isEmpty()) return fileErrors::writeUnknown();
    return png;
}

}  // namespace glimmet
