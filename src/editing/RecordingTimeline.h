#pragma once

#include "editing/PanelFrame.h"
#include "editing/TimelineGeometry.h"
#include "kit/AnimatedValue.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace glimmet {

class ClipEditor;
class TimelineReadout;
class TimelineTrack;
class TrimHandle;

// The timeline strip over the picture under review: the playhead time and trimmed length in the top
// corner, and along the bottom a panel with the voice waveform as bars, the trimmed-away parts dimmed,
// two trim handles and the playhead. Dragging on the track scrubs, dragging a handle previews and then
// sets the trim, double-clicking a handle resets it. Shown while the editor shows its timeline, the clip
// has a length and no voice-over is recorded; nearly transparent and deaf to the pointer while a mark is
// drawn. Only its panel takes the pointer, so marks can be drawn everywhere else; the readout is a
// sibling in the same parent, above it. Main thread only.
class RecordingTimeline : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kDrawingOpacity = 0.1;

    static bool shown(bool showsTimeline, double duration, bool narrating) {
        return showsTimeline && duration > 0 && !narrating;
    }

    // Covers the picture in `parent`; the host sets its geometry to the picture's.
    RecordingTimeline(ClipEditor* editor, bool narrating, QWidget* parent);
    ~RecordingTimeline() override;

    ClipEditor* editor() const { return m_editor; }
    bool narrating() const { return m_narrating; }
    void setNarrating(bool narrating);

    bool isShown() const;
    bool drawing() const;
    // Strip bounds in seconds: a dragged handle's value, else the editor's.
    double lower() const;
    double upper() const;
    std::optional<double> draggedStart() const { return m_start; }
    std::optional<double> draggedEnd() const { return m_end; }
    // The opacity the strip is drawn at now, fades included.
    qreal opacity() const { return m_presence.value() * m_dimming.value(); }
    // The two texts of the readout: the playhead in the kept range and "/ " with its length.
    QStringList readout() const;

    QRectF panelRect() const;
    TimelineGeometry trackGeometry() const;
    TimelineTrack* track() const { return m_track; }
    TrimHandle* startHandle() const { return m_startHandle; }
    TrimHandle* endHandle() const { return m_endHandle; }
    TimelineReadout* readoutView() const { return m_readout; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TrimHandle;
    friend class TimelineTrack;

    void refresh();
    void followPosition();
    // Where the playhead is drawn, in device pixels; none while hidden.
    std::optional<int> shownPlayhead() const;
    void relayout();
    void updatePresence();
    void setDragged(std::optional<double> start, std::optional<double> end);

    QPointer<ClipEditor> m_editor;
    bool m_narrating = false;
    std::optional<double> m_start;
    std::optional<double> m_end;
    bool m_wasDrawing = false;
    AnimatedValue m_presence;
    AnimatedValue m_dimming;
    TimelineTrack* m_track;
    TrimHandle* m_startHandle;
    TrimHandle* m_endHandle;
    QWidget* m_playhead;
    TimelineReadout* m_readout;
    std::optional<int> m_shownPlayhead;
    int m_shownPlayed = 0;
    RoundedShape m_panelShape;
};

// The waveform track; dragging on it scrubs the clip, playing on afterwards when it was playing.
class TimelineTrack : public QWidget {
    Q_OBJECT
public:
    explicit TimelineTrack(RecordingTimeline* strip);

    Q_INVOKABLE void accessibilityIncrement();
    Q_INVOKABLE void accessibilityDecrement();
    bool resumes() const { return m_resume; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void scrub(double x);

    RecordingTimeline* m_strip;
    bool m_resume = false;
    bool m_scrubbing = false;
    RoundedShape m_stripShape;
    // The bars last drawn and their paths: the playhead moves a bar from unplayed to played only now
    // and then, and a paint with every picture under the strip would otherwise build each bar again.
    QList<TimelineGeometry::Bar> m_bars;
    TimelineGeometry::BarPaths m_barPaths;
};

// One trim handle: amber, lighter while dragged, with a grip line.
class TrimHandle : public QWidget {
    Q_OBJECT
public:
    TrimHandle(RecordingTimeline* strip, bool start);

    bool isStart() const { return m_isStart; }
    bool dragged() const;

    Q_INVOKABLE void accessibilityIncrement();
    Q_INVOKABLE void accessibilityDecrement();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void dragTo(double globalX);
    void step(double seconds);

    RecordingTimeline* m_strip;
    bool m_isStart;
    std::optional<double> m_pressX;
    RoundedShape m_body;
    RoundedShape m_grip;
};

// The time readout in the strip's top corner; it never takes the pointer.
class TimelineReadout : public QWidget {
    Q_OBJECT
public:
    explicit TimelineReadout(RecordingTimeline* strip, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<RecordingTimeline> m_strip;
    RoundedShape m_capsule;
};

}  // namespace glimmet
