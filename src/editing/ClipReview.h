#pragma once

#include "editing/PanelFrame.h"
#include "kit/AnimatedValue.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QPainterPath;

namespace glimmet {

class ClipEditor;
class InkInput;
class ProgressSpinner;
class RecordingTimeline;

// The panel of the recording (or narrated still) under review: the editor's composed clip fitted to its
// aspect, the ink layer over it while marks show, and the timeline strip over both; a spinner until the
// clip is first composed, and a notice when it cannot be opened. During a reload the last picture stays
// and nothing takes input until the editor is ready again. The border turns red while narrating.
// The loads themselves run through a ClipPlaybackLoader on the view that hosts the island. Main thread only.
class ClipReview : public QWidget {
    Q_OBJECT
public:
    static inline const QString kFailure = QStringLiteral("Couldn’t open this recording");
    static inline const QString kFailureSymbol = QStringLiteral("film");

    enum class Content { progress, movie, failed };
    // Failure wins even over a known size; without a size yet, the spinner.
    static Content content(bool failed, QSize size);
    // Whole minutes and two-digit seconds of `seconds`, floored; below 0 is 0:00. 3725 gives 62:05.
    static QString formatClock(double seconds);

    // `editor` is not owned; without one the panel shows the spinner.
    ClipReview(ClipEditor* editor, bool narrating, QWidget* parent = nullptr);
    ~ClipReview() override;

    ClipEditor* editor() const { return m_editor; }
    bool narrating() const { return m_narrating; }
    // The controller's narrating flag: a voice-over is recording or being requested.
    void setNarrating(bool narrating);

    Content content() const;
    // The panel: the fitted picture, or all of the room (less the shadow) for the spinner and the notice.
    QRectF panelRect() const;
    // The picture shown: the player's, or its last one while the editor composes the clip again.
    const QImage& picture() const { return m_picture; }
    // The pixels the player makes its pictures at for this panel on its screen; none for the clip's own.
    QSize pictureSize() const;
    // Present only over the movie while the editor shows marks.
    InkInput* inkLayer() const { return m_inkLayer; }
    RecordingTimeline* timeline() const { return m_timeline; }
    // The border now: 0 white, 1 red, in between while it animates.
    qreal narratingAmount() const { return m_narratingAmount.value(); }

    QSize sizeHint() const override { return {360, 480}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void takeFrame();
    void layoutLayers();
    // Only within `region`, the part being painted.
    void paintPicture(QPainter& painter, const QRectF& panel, const QPainterPath& shape, const QRegion& region);
    // Whether a picture of `picture` pixels lands on the panel's pixels one to one at `ratio`.
    static bool oneToOne(const QRectF& panel, QSize picture, qreal ratio);

    QPointer<ClipEditor> m_editor;
    bool m_narrating = false;
    AnimatedValue m_narratingAmount;
    QImage m_picture;
    InkInput* m_inkLayer = nullptr;
    RecordingTimeline* m_timeline = nullptr;
    ProgressSpinner* m_spinner;
    PanelChrome m_chrome;
    RoundedShape m_shape;
};

}  // namespace glimmet
