#pragma once

#include "kit/Animation.h"
#include "workspace/BottomBarMetrics.h"
#include "workspace/CaptureStackDock.h"
#include "workspace/NoteField.h"

#include <QPointer>
#include <QWidget>

namespace glimmet {

class FooterRow;

class Workspace;

// The lowest band of the workspace: the footer row of the current footer mode or, while a note is being
// written, the note row with its field. The band is 64 points plus the dock extent the island shell springs.
class SpringBottomBar final : public QWidget {
    Q_OBJECT
public:
    explicit SpringBottomBar(Workspace& workspace, QWidget* parent = nullptr);

    // What carries the note row in and out when writing starts or ends, and the copy modifier's changes.
    static inline const Animation kWritingSpring = Animation::spring(0.28, 0.84);
    static inline const Animation kCopyModifierSpring = Animation::spring(0.24, 0.84);

    FooterRow* footer() const { return m_footer; }
    // The note field while writing; none otherwise.
    NoteField* noteField() const { return m_field; }
    QWidget* noteRow() const { return m_noteRow; }

    // The band and its dock on this frame.
    BottomBarMetrics metrics() const;
    // The dock extent now: the spring's value, else the target; negative or not a number counts as 0.
    double dockExtent() const;
    // The open thought's capture dock while it shows.
    CaptureStackDock* dock() const { return m_dock; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followWriting();
    void layOut();

    Workspace& m_workspace;
    FooterRow* m_footer;
    QPointer<QWidget> m_noteRow;
    QPointer<NoteField> m_field;
    QPointer<CaptureStackDock> m_dock;
};

}  // namespace glimmet
