#include "workspace/PairingImage.h"

#include "kit/ContinuousShapes.h"
#include "kit/KitAccessibility.h"
#include "workspace/PairingContent.h"
#include "workspace/PairingQrCode.h"

#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <vector>

namespace glimmet {

namespace {

// Three box blurs of the alpha channel come close to a Gaussian of about a third of `radius`.
void blurAlpha(QImage& image, int radius) {
    const int w = image.width(), h = image.height();
    const int box = std::max(1, radius / 3);
    std::vector<int> line(std::max(w, h));
    const auto pass = [&](bool horizontal) {
        const int count = horizontal ? h : w, length = horizontal ? w : h;
        for (int i = 0; i < count; ++i) {
            const auto at = [&](int j) -> uchar& { return horizontal ? image.scanLine(i)[j] : image.scanLine(j)[i]; };
            for (int j = 0; j < length; ++j) line[j] = at(j);
            int sum = 0;
            for (int j = -box; j <= box; ++j) sum += line[std::clamp(j, 0, length - 1)];
            for (int j = 0; j < length; ++j) {
                at(j) = uchar(sum / (2 * box + 1));
                sum += line[std::min(j + box + 1, length - 1)] - line[std::max(j - box, 0)];
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

}  // namespace

PairingImage::PairingImage(const Invitation& invitation, QWidget* parent) : QWidget(parent), m_invitation(invitation) {
    KitAccessibility::manage(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(pairingContent::kQrName);
    setFixedSize(sizeHint());

    // The shadow's shape, blurred once: an alpha mask at one pixel per point.
    const QRectF tile = tileRect().translated(0, kShadowY);
    QImage mask(size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(continuousRoundedRectPath(tile, kRadius), QColor(0, 0, 0, 255));
    }
    blurAlpha(mask, int(kShadowRadius));
    m_shadow = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_shadow.fill(Qt::transparent);
    QPainter painter(&m_shadow);
    painter.setOpacity(0.32);
    painter.drawImage(0, 0, mask);
}

PairingImage::~PairingImage() = default;

QRectF PairingImage::tileRect() const { return QRectF(kShadowRadius, kShadowRadius - kShadowY / 2, kSide, kSide); }

QSize PairingImage::sizeHint() const {
    return QSize(int(kSide + 2 * kShadowRadius), int(kSide + 2 * kShadowRadius + kShadowY / 2));
}

void PairingImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_watcher) generate();
}

void PairingImage::generate() {
    m_watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        m_image = m_watcher->result();
        m_generated = true;
        update();
        emit imageReady();
    });
    // The invitation holds the pairing code: it goes to the encoder and nowhere else.
    const QByteArray message = m_invitation.toJsonBytes();
    m_watcher->setFuture(
        QtConcurrent::run(QThreadPool::globalInstance(), [message] { return pairingQrCode(message); }));
}

void PairingImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_shadow);
    const QRectF tile = tileRect();
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = continuousRoundedRectPath(tile, kRadius);
    painter.fillPath(shape, Qt::white);
    if (!m_image) return;
    painter.setClipPath(shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRectF room = tile.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const qreal side = std::min(room.width(), room.height());
    painter.drawImage(QRectF(room.center().x() - side / 2, room.center().y() - side / 2, side, side), *m_image);
}

}  // namespace glimmet
