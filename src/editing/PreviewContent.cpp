/*
 * Decides what the preview shows and how its border looks, as plain functions of their arguments
 * with no state kept. choosePreviewContent() tests the sources in order of preference and returns
 * at the first that is usable, so a card is built only when there is no picture to show. The
 * border functions give the fixed looks and the steps between them.
 */
#include "editing/PreviewContent.h"

#include "kit/GlimmetColor.h"

#include <algorithm>

namespace glimmet {

PreviewContent choosePreviewContent(const PreviewInputs& inputs) {
    PreviewContent content;
    // A null frozen frame means the take is live, so the decoded frame stands in; if that is null
    // too, the choice moves on to the stream.
    const QImage& picture = inputs.frozenFrame.isNull() ? inputs.frame : inputs.frozenFrame;
    if (!picture.isNull()) {
        content.kind = PreviewContent::Kind::picture;
        content.picture = picture;
        content.aspect = picture.size();
        return content;
    }
    // Both sides must be above 0 because the size becomes the aspect the panel is fitted to.
    if (inputs.hasDirectStream && inputs.size && inputs.size->width() > 0 && inputs.size->height() > 0) {
        content.kind = PreviewContent::Kind::directStream;
        content.aspect = *inputs.size;
        return content;
    }
    content.kind = PreviewContent::Kind::card;
    if (inputs.delay && inputs.delay->kind == PreviewDelay::Kind::locked) {
        content.card = PreviewContent::Card::locked;
        content.texts = {QStringLiteral("Unlock your %1 to continue").arg(inputs.delay->model)};
    } else if (inputs.delay) {
        content.card = PreviewContent::Card::waitingForDevice;
        content.texts = {QStringLiteral("Waiting for ") + inputs.deviceName,
                         QStringLiteral("Make sure it’s unlocked.")};
    } else if (inputs.waiting) {
        content.card = PreviewContent::Card::waiting;
        content.texts = {QStringLiteral("Waiting for your device. Make sure it’s unlocked and sharing its screen.")};
    } else {
        content.card = PreviewContent::Card::opening;
        content.texts = {QStringLiteral("Opening preview…")};
    }
    return content;
}

PreviewBorder previewBorder(bool recording, bool capturing) {
    if (recording) return {withOpacity(GlimmetColor::red(), 0.85), 1.5};
    if (capturing) return {withOpacity(GlimmetColor::amber(), 0.75), 1.5};
    return {withOpacity(Qt::white, 0.14), 1};
}

PreviewBorder blendBorders(const PreviewBorder& from, const PreviewBorder& to, qreal t) {
    t = std::clamp(t, 0.0, 1.0);
    // From the faint border (width 1) to amber (1.5), t = 0.5 gives 1.25; a t of 1.2 is clamped
    // and gives 1.5.
    return {blendColors(from.color, to.color, t), from.width + (to.width - from.width) * t};
}

}  // namespace glimmet
