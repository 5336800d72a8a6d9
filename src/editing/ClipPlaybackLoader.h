#pragma once

#include <QObject>
#include <QPointer>

namespace glimmet {

class ClipEditor;

// Ties an editor's loading to a view: while the view is on screen there is one load per loading id (none
// while a voice-over take runs; the save at its end brings a new id), started from the event loop so the
// controller can finish setting a new editor up first. A new id or editor cancels the running load; the
// view leaving the screen cancels it and pauses the clip. No editor: nothing runs. Main thread only.
class ClipPlaybackLoader : public QObject {
    Q_OBJECT
public:
    explicit ClipPlaybackLoader(QWidget* view);
    ~ClipPlaybackLoader() override;

    ClipEditor* editor() const { return m_editor; }
    void setEditor(ClipEditor* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restart();
    void schedule();
    void start();
    void cancel();

    QPointer<QWidget> m_view;
    QPointer<ClipEditor> m_editor;
    QMetaObject::Connection m_idChanged;
    bool m_scheduled = false;
};

}  // namespace glimmet
