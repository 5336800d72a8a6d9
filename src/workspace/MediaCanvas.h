#pragma once

#include "editing/ClipEditor.h"
#include "editing/ClipReview.h"
#include "editing/InkInput.h"
#include "editing/RecordingTimeline.h"
#include "workspace/CaptureStageRules.h"
#include "workspace/FramedPicture.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace glimmet {

class Ink;
class Workspace;

// The open capture on the editor stage, made anew for every current file: the still with its ink, the
// review player of a recording (or of a narrated still whose clip failed), "Original unavailable", or the
// placeholder while the still decodes. It keeps no state of its own beyond the widgets it shows.
class MediaCanvas final : public QWidget {
    Q_OBJECT
public:
    MediaCanvas(Workspace& workspace, QString file, QWidget* parent = nullptr);
    ~MediaCanvas() override;

    const QString& file() const { return m_file; }
    MediaCanvasCase shownCase() const { return m_case; }
    // The shown piece: a FramedPicture for a still or the placeholder, the ClipReview, or the unavailable view.
    QWidget* content() const { return m_content; }
    FramedPicture* picture() const { return m_picture; }
    ClipReview* review() const { return m_review; }
    InkInput* inkLayer() const { return m_ink; }
    RecordingTimeline* timeline() const { return m_timeline; }
    StillInkLayer inkKind() const { return m_inkKind; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void followEditor();
    void rebuild();
    void placeContent();
    void updateInk(ClipEditor* editor);
    void updateTimeline(ClipEditor* editor);

    Workspace& m_workspace;
    const QString m_file;
    MediaCanvasCase m_case = MediaCanvasCase::unavailable;
    QWidget* m_content = nullptr;
    QPointer<FramedPicture> m_picture;
    QPointer<ClipReview> m_review;
    QPointer<InkInput> m_ink;
    QPointer<RecordingTimeline> m_timeline;
    StillInkLayer m_inkKind = StillInkLayer::none;
    QPointer<Ink> m_inkModel;
    QList<QMetaObject::Connection> m_editorConnections;
    bool m_built = false;
};

}  // namespace glimmet
