#pragma once

#include "kit/ContentTransition.h"
#include "kit/TransitionPresence.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace glimmet {

// Shows one content widget at a time, filling the host, and swaps it under a `ContentTransition`: the leaving
// content and the arriving one are painted as snapshots with the transition's transform and opacity, and the
// arriving widget itself takes over once it is in place.
class TransitionHost : public QWidget {
    Q_OBJECT
public:
    explicit TransitionHost(QWidget* parent = nullptr);
    ~TransitionHost() override;

    QWidget* content() const { return m_content; }
    // Makes `content` (reparented to the host) the shown one and gives back the previous content, hidden but
    // still a child of the host, for the caller to keep or delete. Insertion follows `driving`; removal the
    // transition's own animation when it has one.
    QWidget* setContent(QWidget* content, const ContentTransition& transition, const Animation& driving);
    // The same with a transition of its own for each side: `arriving` for the new content, `leaving` for the old.
    QWidget* setContent(QWidget* content, const ContentTransition& arriving, const ContentTransition& leaving,
                        const Animation& driving);

    // Snapshots still on screen (arriving or leaving).
    int animatingCount() const { return int(m_snapshots.size()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Snapshot {
        QPixmap pixmap;
        std::unique_ptr<TransitionPresence> presence;
        QPointer<QWidget> widget;  // the arriving widget, shown when the snapshot has arrived
    };
    QPixmap snapshotOf(QWidget* widget) const;
    void settle();

    QPointer<QWidget> m_content;
    std::vector<Snapshot> m_snapshots;
};

}  // namespace glimmet
