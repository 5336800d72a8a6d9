#pragma once

#include "platform/Date.h"
#include "store/ClipTimeline.h"

#include <QList>
#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

namespace glimmet {

// Records the taps and strokes drawn over one picture, each stamped with the ink time: always 0 on a
// still, otherwise the playhead when one is set, otherwise the seconds since the ink was made on the
// continuous clock. Confined to the main thread.
class Ink : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool still READ still CONSTANT)
    Q_PROPERTY(QList<glimmet::ClipTimeline::Mark> marks READ marks WRITE setMarks NOTIFY marksChanged)

public:
    using Mark = ClipTimeline::Mark;
    // Seconds on the clip timeline, read afresh at every use.
    using Playhead = std::function<double()>;
    // Seconds on a clock that keeps counting across system sleep.
    using ContinuousClock = std::function<double()>;

    // Finishing a tap on a timed ink shows it for this long.
    static constexpr double kTapSeconds = 0.75;
    // Pointer moves shorter than this, in normalised units, add no sample.
    static constexpr double kMinimumStep = 0.0015;

    explicit Ink(bool still, QList<Mark> marks = {}, QObject* parent = nullptr);
    Ink(bool still, QList<Mark> marks, ContinuousClock clock, QObject* parent = nullptr);

    bool still() const { return m_still; }
    double now() const;

    const Playhead& playhead() const { return m_playhead; }
    void setPlayhead(Playhead playhead);

    const QList<Mark>& marks() const { return m_marks; }
    void setMarks(QList<Mark> marks);
    // Positions in `marks`; never adjusted when marks are removed or replaced, so check before use.
    std::optional<qsizetype> activeMarkIndex() const { return m_activeMarkIndex; }
    std::optional<qsizetype> recentTapIndex() const { return m_recentTapIndex; }
    void setRecentTapIndex(std::optional<qsizetype> index);
    std::optional<Date> recentTapAt() const { return m_recentTapAt; }
    void setRecentTapAt(std::optional<Date> at);

    // Points are normalised to the picture and already clamped to 0...1 by the ink input.
    void begin(QPointF point);
    void extend(QPointF point);
    void finish();
    // Takes back the latest mark showing now; a timed ink without a playhead ends it instead.
    void undo();
    // Takes back every mark showing now.
    void clear();
    bool canUndo() const;

signals:
    void playheadChanged();
    void marksChanged();
    void activeMarkIndexChanged();
    void recentTapIndexChanged();
    void recentTapAtChanged();

private:
    void setActiveMarkIndex(std::optional<qsizetype> index);

    const bool m_still;
    ContinuousClock m_clock;
    const double m_origin;
    Playhead m_playhead;
    QList<Mark> m_marks;
    std::optional<qsizetype> m_activeMarkIndex;
    std::optional<qsizetype> m_recentTapIndex;
    std::optional<Date> m_recentTapAt;
    bool m_drawing = false;
};

}  // namespace glimmet
