/*
 * Records marks with a time for each point, and undoes or clears them. A stroke runs through
 * begin, extend and finish; edits are made on a copy of the list and go through setMarks, which
 * signals only a real change. Times come from now(): 0 for a still, else the playhead if set, else
 * seconds since construction.
 */
#include "store/Ink.h"

#include "platform/ContinuousClock.h"

#include <cmath>

namespace glimmet {

Ink::Ink(bool still, QList<Mark> marks, QObject* parent) : Ink(still, std::move(marks), &continuousSeconds, parent) {}

Ink::Ink(bool still, QList<Mark> marks, ContinuousClock clock, QObject* parent)
    : QObject(parent), m_still(still), m_clock(std::move(clock)), m_origin(m_clock()), m_marks(std::move(marks)) {}

double Ink::now() const {
    if (m_still) return 0;
    if (m_playhead) return m_playhead();
    return m_clock() - m_origin;
}

void Ink::setPlayhead(Playhead playhead) {
    m_playhead = std::move(playhead);
    emit playheadChanged();
}

void Ink::setMarks(QList<Mark> marks) {
    if (marks == m_marks) return;
    m_marks = std::move(marks);
    emit marksChanged();
}

void Ink::setActiveMarkIndex(std::optional<qsizetype> index) {
    if (index == m_activeMarkIndex) return;
    m_activeMarkIndex = index;
    emit activeMarkIndexChanged();
}

void Ink::setRecentTapIndex(std::optional<qsizetype> index) {
    if (index == m_recentTapIndex) return;
    m_recentTapIndex = index;
    emit recentTapIndexChanged();
}

void Ink::setRecentTapAt(std::optional<Date> at) {
    if (at == m_recentTapAt) return;
    m_recentTapAt = at;
    emit recentTapAtChanged();
}

void Ink::begin(QPointF point) {
    const double t = now();
    QList<Mark> marks = m_marks;
    marks.append(Mark{{{point, t}}, std::nullopt});
    setMarks(std::move(marks));
    setActiveMarkIndex(m_marks.size() - 1);
    m_drawing = true;
}

void Ink::extend(QPointF point) {
    if (!m_drawing || m_marks.isEmpty()) return;
    const Mark& last = m_marks.last();
    if (!last.samples.isEmpty()) {
        const QPointF from = last.samples.last().point;
        // Measured from the last kept sample, so slow movement adds up: of two moves of 0.6 steps
        // in one direction, the first is dropped and the second, now 1.2 away, is kept.
        if (std::hypot(point.x() - from.x(), point.y() - from.y()) < kMinimumStep) return;
    }
    const double t = now();
    QList<Mark> marks = m_marks;
    marks.last().samples.append({point, t});
    setMarks(std::move(marks));
}

void Ink::finish() {
    if (!m_drawing) return;
    m_drawing = false;
    if (!m_activeMarkIndex) return;
    const qsizetype i = *m_activeMarkIndex;
    setActiveMarkIndex(std::nullopt);
    if (i < 0 || i >= m_marks.size() || m_marks.at(i).samples.size() != 1) return;
    setRecentTapIndex(i);
    setRecentTapAt(Date::now());
    if (m_still) return;
    const double t = now();
    QList<Mark> marks = m_marks;
    // Counted from the lift, not the press: pressed at 3 and lifted at 3.2, the tap ends at 3.2 +
    // kTapSeconds.
    marks[i].end = t + kTapSeconds;
    setMarks(std::move(marks));
}

void Ink::undo() {
    // Closes an open stroke first, so that a later extend() cannot add to a mark other than the
    // one it began.
    finish();
    if (m_still) {
        if (!m_marks.isEmpty()) setMarks(m_marks.first(m_marks.size() - 1));
        return;
    }
    const double t = now();
    for (qsizetype i = m_marks.size() - 1; i >= 0; --i) {
        if (!m_marks.at(i).isVisible(t)) continue;
        QList<Mark> marks = m_marks;
        // With a playhead the mark goes altogether. Without one it is only ended: drawn at 2 and
        // undone at 5, it keeps its place from 2 to 5.
        if (m_playhead)
            marks.removeAt(i);
        else
            marks[i].end = t;
        setMarks(std::move(marks));
        return;
    }
}

void Ink::clear() {
    finish();
    if (m_still) {
        setMarks({});
        return;
    }
    // One time for the whole loop, so marks cleared together end together; a tap whose end still
    // lies ahead is cut short to it.
    const double t = now();
    QList<Mark> marks = m_marks;
    for (Mark& m : marks)
        if (m.isVisible(t)) m.end = t;
    setMarks(std::move(marks));
}

bool Ink::canUndo() const {
    const double t = now();
    for (const Mark& m : m_marks)
        if (m.isVisible(t)) return true;
    return false;
}

}  // namespace glimmet
