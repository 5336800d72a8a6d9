#pragma once

#include "devices/usb/PreviewDelay.h"

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace glimmet {

// What the live preview surface shows, derived afresh on every paint.
struct PreviewContent {
    enum class Kind { picture, directStream, card };
    // What the empty card says.
    enum class Card { none, locked, waitingForDevice, waiting, opening };

    Kind kind = Kind::card;
    // The picture for `picture`.
    QImage picture;
    // Pixel size whose aspect the picture keeps; empty for the card.
    QSize aspect;
    Card card = Card::none;
    // The card's lines in order: the headline, then the secondary line if any.
    QStringList texts;
};

// The inputs of the choice, as the surface reads them from the preview, the take and its host.
struct PreviewInputs {
    // The take's frozen frame; null without a take or while it is live.
    QImage frozenFrame;
    QImage frame;
    bool hasDirectStream = false;
    std::optional<QSize> size;
    std::optional<PreviewDelay> delay;
    bool waiting = false;
    QString deviceName;
};

// The frozen frame, else the decoded frame, else a direct stream of a known size above 0 both ways,
// else the card, whose text follows the USB delay first and the preview's waiting flag second.
PreviewContent choosePreviewContent(const PreviewInputs& inputs);

struct PreviewBorder {
    QColor color;
    qreal width = 1;
    bool operator==(const PreviewBorder&) const = default;
};

// Red while recording, amber while capturing, a faint white otherwise.
PreviewBorder previewBorder(bool recording, bool capturing);

// The border `t` of the way from `from` to `to` (0…1, clamped), colour and width alike.
PreviewBorder blendBorders(const PreviewBorder& from, const PreviewBorder& to, qreal t);

}  // namespace glimmet
