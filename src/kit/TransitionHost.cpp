/*
 * Swaps the content by pairing a picture of each moving side with a presence that animates its
 * progress. `setContent` fills the snapshot list, each presence's change signal runs `settle`, and
 * `settle` removes finished entries and asks for a repaint of the rest. The live content stays
 * hidden while its own snapshot is arriving. Several swaps can overlap, so the list may hold
 * snapshots of contents that have since been replaced.
 */
#include "kit/TransitionHost.h"

#include <QLayout>
#include <QPainter>

namespace glimmet {

TransitionHost::TransitionHost(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

TransitionHost::~TransitionHost() = default;

QSize TransitionHost::sizeHint() const { return m_content ? m_content->sizeHint() : QWidget::sizeHint(); }

QPixmap TransitionHost::snapshotOf(QWidget* widget) const {
    // A widget that has not been shown yet may have no valid size or layout, so both are forced
    // before the picture is taken.
    widget->setGeometry(rect());
    if (QLayout* layout = widget->layout()) layout->activate();
    return widget->grab();
}

QWidget* TransitionHost::setContent(QWidget* content, const ContentTransition& transition, const Animation& driving) {
    return setContent(content, transition, transition, driving);
}

QWidget* TransitionHost::setContent(QWidget* content, const ContentTransition& arriving,
                                    const ContentTransition& leaving, const Animation& driving) {
    QWidget* previous = m_content;
    // Null here also tells the caller that there is no old widget to delete.
    if (content == previous) return nullptr;

    // A part that arrives or leaves at once is never painted as a snapshot, so none is taken of it.
    if (previous) {
        // Starts as shown and is then sent out; if the removal takes no time it is already
        // invisible below and needs no snapshot.
        auto presence = std::make_unique<TransitionPresence>(true, leaving, nullptr);
        presence->setShown(false, driving);
        if (presence->isVisible()) {
            // Connected only after `setShown`, so the signal that call emits does not run `settle`
            // before the snapshot is in the list.
            connect(presence.get(), &TransitionPresence::changed, this, &TransitionHost::settle);
            m_snapshots.push_back(Snapshot{snapshotOf(previous), std::move(presence), {}});
        }
        // Hidden only now, after its picture was taken.
        previous->hide();
    }

    m_content = content;
    if (content) {
        // Reparenting also hides the widget, so it must be shown explicitly, here or in `settle`.
        content->setParent(this);
        auto presence = std::make_unique<TransitionPresence>(false, arriving, nullptr);
        presence->setShown(true, driving);
        if (presence->progress() >= 1) {
            content->setGeometry(rect());
            content->show();
        } else {
            connect(presence.get(), &TransitionPresence::changed, this, &TransitionHost::settle);
            m_snapshots.push_back(Snapshot{snapshotOf(content), std::move(presence), content});
            content->hide();
        }
    }
    settle();
    updateGeometry();
    return previous;
}

void TransitionHost::settle() {
    // An arrival that is complete hands over to the live widget; a departure that is complete is dropped.
    for (auto it = m_snapshots.begin(); it != m_snapshots.end();) {
        const TransitionPresence& presence = *it->presence;
        const bool arrived = presence.isShown() && presence.progress() >= 1;
        const bool gone = !presence.isVisible();
        if (arrived || gone) {
            // If A is replaced by B while A is still arriving, A's snapshot may finish later; A is
            // no longer the content and must stay hidden. The guarded pointer covers a widget
            // deleted in the meantime.
            if (arrived && it->widget && it->widget == m_content) {
                it->widget->setGeometry(rect());
                it->widget->show();
            }
            // Deleting the presence from inside its own signal is deferred.
            it->presence.release()->deleteLater();
            // Erasing yields the next valid position, so the loop advances by itself only in the
            // other branch.
            it = m_snapshots.erase(it);
        } else {
            ++it;
        }
    }
    update();
}

void TransitionHost::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Painted in the order they were added, so the newest content lies on top.
    for (const Snapshot& snapshot : m_snapshots) {
        const TransitionFrame frame = snapshot.presence->frame(rect());
        if (frame.opacity <= 0) continue;
        painter.save();
        painter.setOpacity(frame.opacity);
        painter.setTransform(frame.transform, true);
        // Drawn into the current rectangle, so a snapshot taken before a resize is stretched to
        // fit.
        painter.drawPixmap(rect(), snapshot.pixmap);
        painter.restore();
    }
}

void TransitionHost::resizeEvent(QResizeEvent*) {
    if (m_content) m_content->setGeometry(rect());
}

}  // namespace glimmet
