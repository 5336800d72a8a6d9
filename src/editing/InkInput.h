#pragma once

#include "editing/InkOverlay.h"
#include "kit/Animator.h"
#include "platform/Date.h"
#include "store/Ink.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace glimmet {

// The layer over a picture on which the user draws: pointer drags and clicks become marks of an `Ink` in
// coordinates normalised to the layer, and the marks are painted over the picture. The ink is the model;
// the layer keeps only the gesture in progress and two animation tokens. Frames come from the kit's
// animator and run only while something moves: a tap's bloom or expiry, a stroke drawn while narrating,
// or marks during narrated playback. Main thread only.
class InkInput : public QWidget {
    Q_OBJECT
public:
    // Length of the translation from which a press becomes a stroke, in points.
    static constexpr double kDragThreshold = 3.5;
    static constexpr double kBloomTokenSeconds = 0.28;
    // At the end of the bloom a recent tap at least this old is forgotten.
    static constexpr double kForgetTapAge = 0.24;
    // While narrating, a tap keeps frames coming this much longer, past the moment its mark ends.
    static constexpr double kTapExpirySeconds = 0.54;
    // From this many marks to paint on, the picture of the settled marks is painted on a pool thread, so
    // a capture carrying hundreds of thousands of them never holds the editor while they are painted.
    static constexpr qsizetype kPaintInline = 2000;

    // `animator` (not owned) paces the frames and says whether motion is reduced; by default the kit's.
    explicit InkInput(Ink* ink, QWidget* parent = nullptr, Animator* animator = nullptr);
    ~InkInput() override;

    Ink* ink() const { return m_ink; }

    // The host's clock runs without the pointer (a live take, a voice-over being recorded).
    bool narrating() const { return m_narrating; }
    void setNarrating(bool narrating);
    // The host is playing its clip.
    bool playbackActive() const { return m_playbackActive; }
    void setPlaybackActive(bool active);

    std::optional<QUuid> bloomToken() const { return m_bloomToken; }
    std::optional<QUuid> tapExpiryToken() const { return m_tapExpiryToken; }
    bool isAnimating() const { return m_ticker != 0; }

    // What this frame draws.
    InkOverlay overlay() const;

    // Ends a gesture in progress as the layer leaves the screen: the mark is finished, and a host on a clock of
    // its own (the ink has a playhead) hears `changed()`. A host that removes the layer calls it first.
    void leave();

    // A location in the layer as a point in 0...1 on both axes; beyond the edges clamps, not a number is 0.
    static QPointF normalizedLocation(QPointF location, QSizeF size);

signals:
    // At the start of every gesture, before its mark begins.
    void began();
    // At the end of every gesture, after its mark is finished.
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // What is left to do for one tap: forget the bloom, then, while narrating, the expiry.
    struct TapTask {
        QUuid token;
        double at = 0;
        bool narrating = false;
        bool bloomDone = false;
    };

    void gestureChanged(QPointF location);
    void gestureEnded();
    double clockNow() const;
    Date frameDate() const;
    void onFrame();
    void runTapTasks();
    bool wantsFrames() const;
    void updateSchedule();

    QPointer<Ink> m_ink;
    QPointer<Animator> m_animator;
    bool m_narrating = false;
    bool m_playbackActive = false;

    bool m_started = false;
    bool m_dragging = false;
    QPointF m_pressLocation;
    std::optional<QUuid> m_bloomToken;
    std::optional<QUuid> m_tapExpiryToken;
    QList<TapTask> m_tapTasks;
    int m_ticker = 0;
    // The marks that no longer change, painted once: a frame then paints only the mark being drawn and
    // the blooming tap, however many marks a capture carries. Marks added after them are painted over a
    // copy of their picture.
    struct Settled {
        QList<ClipTimeline::Mark> marks;
        std::vector<qsizetype> shown;
        QSize size;
        qreal ratio = 0;
        QImage picture;

        bool sameAs(const Settled& other) const;
    };
    void settle(Settled wanted, const InkOverlay& frame);
    std::optional<Settled> m_settled;
    // Being painted on a pool thread; the picture on screen stays until it is done.
    std::optional<Settled> m_painting;
    std::shared_ptr<std::atomic_bool> m_paintCancelled;

    // Frames are dated on the wall clock from the frame clock's time, anchored at the latest tap, so a
    // bloom runs on the same clock as its tokens.
    Date m_dateAnchor;
    double m_clockAnchor = 0;
};

}  // namespace glimmet
