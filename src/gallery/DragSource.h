#pragma once

#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QDrag;

namespace glimmet {

class Studio;

// Takes the mouse over a gallery card or over the capture-result pill's main area ("quick"). A press
// selects the card (the pill only remembers it); a release without a drag opens the card, or copies
// again or reopens the pill's capture; moving more than 4 points hands the shareable copies to the
// desktop's drag as file copies for other apps. A drop that copied moves the thoughts to Shared.
// The drag offers copy only, and the island refuses drags of its own, so a drop inside the app does
// nothing. Every event is ignored while no controller or no id is set.
class DragSource : public QWidget {
    Q_OBJECT
public:
    // Straight distance in window coordinates a press must move by before it drags.
    static constexpr qreal kDragDistance = 4;
    static constexpr qreal kIconSide = 48;
    static inline const QString kSharedToast = QStringLiteral("Shared · Z Undo");

    explicit DragSource(QWidget* parent = nullptr);
    ~DragSource() override;

    Studio* studio() const;
    // Held weakly.
    void setStudio(Studio* studio);
    QUuid id() const { return m_id; }
    void setId(const QUuid& id) { m_id = id; }
    bool quick() const { return m_quick; }
    void setQuick(bool quick) { m_quick = quick; }

    bool pressed() const { return m_down.has_value(); }

    // Where the icon of the i-th file lies in the view: 48 × 48 about the centre, the first five
    // fanned out by 4 points each and the rest stacked on the fifth.
    static QRectF iconFrame(const QRectF& bounds, int index);

    // Runs the desktop drag and answers with the drop's action; QDrag::exec unless replaced (tests
    // stand in for the other app).
    using DragRunner = std::function<Qt::DropAction(QDrag& drag)>;
    static void setDragRunner(DragRunner runner);

signals:
    // The files were handed to a drag, just before it runs.
    void dragStarting(const QStringList& files);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The files of this gesture's drag and the thoughts they stand for; none when nothing may drag.
    std::optional<QStringList> dragFiles(QSet<QUuid>& thoughts) const;
    void runDrag(const QStringList& files, const QPointF& at);

    QPointer<Studio> m_studio;
    QUuid m_id;
    bool m_quick = false;
    std::optional<QPointF> m_down;
    QSet<QUuid> m_dragged;
};

}  // namespace glimmet
