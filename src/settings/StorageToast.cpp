/*
 * Chooses the message for a finished storage operation and draws it as a capsule with a round mark
 * and a soft shadow. The message comes from comparing the summaries taken before and after with
 * the operation's own result. The view works out its size from the message in sizeHint(), and
 * paintEvent() lays out the same measures again, so the two have to change together.
 */
#include "settings/StorageToast.h"

#include "devices/wireless/ByteCountText.h"
#include "kit/ContinuousShapes.h"
#include "kit/GlimmetColor.h"
#include "kit/GlimmetIcon.h"
#include "kit/SoftShadow.h"
#include "settings/SettingsStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace glimmet {

namespace {
constexpr qreal kLeading = 10, kTrailing = 16, kVertical = 10, kSpacing = 9, kMark = 21, kGlyph = 14;
constexpr qreal kShadowRadius = 9, kShadowY = 4;
}  // namespace

std::int64_t storageBytes(const StorageSummary& s) {
    return s.shelfBytes + s.sharedBytes + s.trashBytes + s.cacheBytes;
}

StorageToast storageToastFor(const StorageSummary& before, const StorageSummary& after, const CleanupResult& result,
                             bool retentionChanged) {
    // Negative when the folder grew between the measurements: 10 bytes before and 12 after give
    // -2, which falls through to the messages without a size.
    const std::int64_t freed = storageBytes(before) - storageBytes(after);
    auto toast = [](QString message, bool failed = false) {
        StorageToast t;
        t.message = std::move(message);
        t.failed = failed;
        return t;
    };
    if (result.failed) return toast(QStringLiteral("Couldn’t finish cleanup. Check the Captures folder."), true);
    if (freed > 0) return toast(QStringLiteral("Freed ") + fileByteCountText(freed));
    // Thoughts can go without the total shrinking, for instance when new files took up the room
    // meanwhile.
    if (result.removedThoughts >= 1) return toast(QStringLiteral("Cleanup complete"));
    if (retentionChanged) return toast(QStringLiteral("Updated Shared retention"));
    if (after.cacheCount > 0) return toast(QStringLiteral("Recent files and active renders were kept"));
    return toast(QStringLiteral("No cached renders or expired files"));
}

StorageToastView::StorageToastView(const StorageToast& toast, QWidget* parent) : QWidget(parent), m_toast(toast) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(SettingsStyle::body(QFont::Medium));
    setAccessibleName(toast.message);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// A message 200 wide in a font 16 high needs 10 + 21 + 9 + 200 + 16 = 256 by 21 + 20 = 41. With
// the shadow's room that becomes 274 by 54.
QSize StorageToastView::sizeHint() const {
    const QFontMetricsF metrics(font());
    const qreal width = kLeading + kMark + kSpacing + metrics.horizontalAdvance(m_toast.message) + kTrailing;
    const qreal height = std::max(kMark, metrics.height()) + 2 * kVertical;
    // Room for the shadow below and beside the capsule.
    return QSize(int(std::ceil(width + 2 * kShadowRadius)), int(std::ceil(height + kShadowRadius + kShadowY)));
}

void StorageToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetricsF metrics(font());
    const qreal height = std::max(kMark, metrics.height()) + 2 * kVertical;
    // Starts at the top edge, as room for the shadow is left only at the sides and below. A view
    // 274 wide puts the capsule from x 9 to 265.
    const QRectF capsule(kShadowRadius, 0, width() - 2 * kShadowRadius, height);
    // The shadow is blurred once for each size and pixel density the toast is shown at.
    const qreal ratio = devicePixelRatioF();
    if (m_shadow.isNull() || m_shadowSize != size() || m_shadow.devicePixelRatio() != ratio) {
        m_shadow = softShadow(size(), ratio, capsulePath(capsule.translated(0, kShadowY)), kShadowRadius, 0.24);
        m_shadowSize = size();
    }
    painter.drawImage(QPointF(0, 0), m_shadow);
    const QPainterPath shape = capsulePath(capsule);
    painter.fillPath(shape, QColor::fromRgbF(0.09f, 0.09f, 0.09f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16f), 1));
    // Half a pixel inside the edge, so the one-pixel line lies within the fill instead of
    // straddling its border.
    painter.drawPath(capsulePath(capsule.adjusted(0.5, 0.5, -0.5, -0.5)));

    const QRectF mark(capsule.left() + kLeading, capsule.center().y() - kMark / 2, kMark, kMark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_toast.failed ? GlimmetColor::amber() : GlimmetColor::green());
    painter.drawEllipse(mark);
    GlimmetIcon::paint(painter, QRectF(mark.center() - QPointF(kGlyph / 2, kGlyph / 2), QSizeF(kGlyph, kGlyph)),
                       m_toast.failed ? GlimmetGlyph::close : GlimmetGlyph::check, GlimmetColor::amberInk());
    painter.setPen(Qt::white);
    // Takes what is left between the mark and the trailing space: with the 274 wide view that is x
    // 49 to 249, exactly the 200 the message was measured at.
    painter.drawText(QRectF(mark.right() + kSpacing, capsule.top(),
                            capsule.right() - kTrailing - mark.right() - kSpacing, capsule.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, m_toast.message);
}

}  // namespace glimmet
