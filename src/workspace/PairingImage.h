#pragma once

#include "devices/session/Invitation.h"

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <optional>

namespace glimmet {

// The QR tile of one invitation: a white rounded square with the code scaled without smoothing inside
// it, over a soft shadow. The code is made once, on a worker, when the tile is first shown; until then
// (and for ever when the encoder refuses the invitation) the tile stays white. A new invitation needs a
// new tile.
class PairingImage final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kSide = 176;
    static constexpr qreal kPadding = 14;
    static constexpr qreal kRadius = 20;
    static constexpr qreal kShadowRadius = 16;
    static constexpr qreal kShadowY = 6;

    explicit PairingImage(const Invitation& invitation, QWidget* parent = nullptr);
    ~PairingImage() override;

    const Invitation& invitation() const { return m_invitation; }
    // The code as made, one pixel per module; none until the worker is done.
    const std::optional<QImage>& image() const { return m_image; }
    // The worker has answered (with a code or without one).
    bool generated() const { return m_generated; }
    // Where the white square lies in the widget (the rest is room for the shadow).
    QRectF tileRect() const;
    // The room around the tile its shadow paints into.
    QMargins shadowMargins() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void imageReady();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void generate();

    Invitation m_invitation;
    std::optional<QImage> m_image;
    bool m_generated = false;
    QImage m_shadow;
    QFutureWatcher<std::optional<QImage>>* m_watcher = nullptr;
};

}  // namespace glimmet
