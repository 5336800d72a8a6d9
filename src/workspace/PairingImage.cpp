/*
 * Shows an invitation as a QR code that is encoded on a thread pool. The constructor fixes the
 * size and blurs the shadow; the first show starts the encoder, and its finished signal stores the
 * result, repaints and emits imageReady(). Painting can happen before that, since the code is an
 * optional layer over the white tile.
 */
#include "workspace/PairingImage.h"

#include "kit/ContinuousShapes.h"
#include "kit/KitAccessibility.h"
#include "kit/SoftShadow.h"
#include "platform/Background.h"
#include "workspace/PairingContent.h"
#include "workspace/PairingQrCode.h"

#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace glimmet {

PairingImage::PairingImage(const Invitation& invitation, QWidget* parent) : QWidget(parent), m_invitation(invitation) {
    KitAccessibility::manage(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(pairingContent::kQrName);
    setFixedSize(sizeHint());

    // The shadow's shape, blurred once, at one pixel per point.
    const QRectF tile = tileRect().translated(0, kShadowY);
    m_shadow = softShadow(size(), 1, continuousRoundedRectPath(tile, kRadius), kShadowRadius, 0.32);
}

PairingImage::~PairingImage() = default;

// Half the shadow's offset is taken off the top: the tile starts at y 13, its shadow shape at 19,
// and a blur of 16 then reaches from 3 to the widget's bottom at 211.
QRectF PairingImage::tileRect() const { return QRectF(kShadowRadius, kShadowRadius - kShadowY / 2, kSide, kSide); }

QMargins PairingImage::shadowMargins() const {
    const QRect tile = tileRect().toRect();
    const QSize whole = sizeHint();
    // QRect's right() and bottom() name the last pixel inside, hence the - 1: 208 - 191 - 1 = 16
    // and 211 - 188 - 1 = 22.
    return QMargins(tile.left(), tile.top(), whole.width() - tile.right() - 1, whole.height() - tile.bottom() - 1);
}

QSize PairingImage::sizeHint() const {
    return QSize(int(kSide + 2 * kShadowRadius), int(kSide + 2 * kShadowRadius + kShadowY / 2));
}

void PairingImage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The watcher is not cleared after use, so later shows do not encode again.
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
    // Set after the connection, so the finished signal cannot be missed. The job holds its own
    // copy of the bytes and no pointer to the tile, which may be destroyed meanwhile.
    m_watcher->setFuture(QtConcurrent::run(backgroundTasks(), [message] { return pairingQrCode(message); }));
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
