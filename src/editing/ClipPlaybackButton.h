#pragma once

#include "editing/ReviewControlLooks.h"
#include "kit/GlassButtonBase.h"

#include <QPointer>

namespace glimmet {

class ClipEditor;

// The round play/pause button of the clip under review, its key named in its help, with a thin ring of
// the playhead in the clip while the timeline strip is not on screen. Dimmed and disabled until the clip
// is ready, and at the end of the range during a take. Clicking toggles the editor, as Space does.
class ClipPlaybackButton : public GlassButtonBase {
    Q_OBJECT
public:
    static constexpr int kSide = 40;

    explicit ClipPlaybackButton(ClipEditor* editor, QWidget* parent = nullptr);

    PlaybackButtonLook look() const;
    std::optional<ProgressRing> ring() const;

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

    // A ring on its 40-point button, from the top and clockwise, inset 1 point.
    static void paintRing(QPainter& painter, const QRectF& button, const ProgressRing& ring);

protected:
    void paintLabel(QPainter& painter, const QRectF& bounds) override;

private:
    void refresh();

    QPointer<ClipEditor> m_editor;
};

}  // namespace glimmet
