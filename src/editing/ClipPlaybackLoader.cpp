/*
 * Decides when the editor's load() runs. Showing the view, a new loading id and a new editor all
 * lead to schedule(), which merges them into one zero-delay timer shot; start() then judges the
 * state as it is at that moment. cancel() leaves a scheduled shot in place, so start() must check
 * visibility itself.
 */
#include "editing/ClipPlaybackLoader.h"

#include "editing/ClipEditor.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace glimmet {

ClipPlaybackLoader::ClipPlaybackLoader(QWidget* view) : QObject(view), m_view(view) { view->installEventFilter(this); }

ClipPlaybackLoader::~ClipPlaybackLoader() = default;

void ClipPlaybackLoader::setEditor(ClipEditor* editor) {
    if (editor == m_editor) return;
    // Must come before m_editor changes, or the old editor's load would keep running.
    cancel();
    disconnect(m_idChanged);
    m_editor = editor;
    if (m_editor) m_idChanged = connect(m_editor, &ClipEditor::loadingIDChanged, this, &ClipPlaybackLoader::restart);
    schedule();
}

bool ClipPlaybackLoader::eventFilter(QObject* watched, QEvent* event) {
    // A minimised window hides its widgets spontaneously; the view is still the one on screen.
    if (watched == m_view && !event->spontaneous()) {
        if (event->type() == QEvent::Show) {
            schedule();
        } else if (event->type() == QEvent::Hide) {
            cancel();
            if (m_editor) m_editor->pause();
        }
    }
    return QObject::eventFilter(watched, event);
}

void ClipPlaybackLoader::restart() {
    cancel();
    schedule();
}

void ClipPlaybackLoader::schedule() {
    // Several requests before the event loop turns give one start.
    if (m_scheduled) return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        start();
    });
}

void ClipPlaybackLoader::start() {
    if (!m_editor || !m_view || !m_view->isVisible()) return;
    if (m_editor->loading() || m_editor->speaking()) return;
    m_editor->load();
}

void ClipPlaybackLoader::cancel() {
    if (m_editor) m_editor->cancelLoad();
}

}  // namespace glimmet
