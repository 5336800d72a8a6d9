#pragma once

#include "kit/GlassButtonBase.h"
#include "kit/TransitionPresence.h"

#include <algorithm>

namespace glimmet {

// The open thought's note in one line under the capture, with "Edit" at its end: a capsule button that
// opens the note field. It comes and goes with the reveal of the kit's controls.
class NoteChip final : public GlassButtonBase {
    Q_OBJECT
public:
    static inline const QString kEdit = QStringLiteral("Edit");
    static constexpr qreal kIconSize = 13;
    static constexpr qreal kSpacing = 7;
    static constexpr qreal kMinimumGap = 4;
    static constexpr qreal kPaddingX = 12;
    static constexpr qreal kPaddingY = 6;

    explicit NoteChip(bool reduceMotion, QWidget* parent = nullptr);

    const QString& note() const { return m_note; }
    void setNote(const QString& note);
    // Shown or hidden under `driving`; the widget stays while it leaves.
    void setShown(bool shown, const Animation& driving);
    bool isShown() const { return m_presence.isShown(); }
    // Still on screen, arriving or leaving.
    bool isPresent() const { return m_presence.isVisible(); }
    // 0 gone … 1 in place.
    double presence() const { return std::clamp(m_presence.progress(), 0.0, 1.0); }

    QSize sizeHint() const override;

signals:
    // The reveal moved or ended.
    void presenceChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintLabel(QPainter& painter, const QRectF& bounds) override;

private:
    QString m_note;
    TransitionPresence m_presence;
};

}  // namespace glimmet
