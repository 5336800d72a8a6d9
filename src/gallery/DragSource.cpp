#include "gallery/DragSource.h"

#include "sharing/ShareShelf.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QDrag>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include <algorithm>

namespace glimmet {

namespace {

constexpr int kFannedIcons = 4;
constexpr qreal kFanStep = 4;

DragSource::DragRunner& dragRunner() {
    static DragSource::DragRunner runner;
    return runner;
}

// ⌘ is Ctrl on this desktop.
bool commandHeld(Qt::KeyboardModifiers modifiers) { return modifiers & Qt::ControlModifier; }
bool shiftHeld(Qt::KeyboardModifiers modifiers) { return modifiers & Qt::ShiftModifier; }

}  // namespace

DragSource::DragSource(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

DragSource::~DragSource() = default;

Studio* DragSource::studio() const { return m_studio; }
void DragSource::setStudio(Studio* studio) { m_studio = studio; }

void DragSource::setDragRunner(DragRunner runner) { dragRunner() = std::move(runner); }

QRectF DragSource::iconFrame(const QRectF& bounds, int index) {
    const qreal offset = std::min(index, kFannedIcons) * kFanStep;
    return QRectF(bounds.center().x() - kIconSide / 2 + offset, bounds.center().y() - kIconSide / 2 + offset, kIconSide,
                  kIconSide);
}

void DragSource::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    if (!m_studio || m_id.isNull()) return;
    m_down = event->scenePosition();
    if (m_quick) return;
    Studio& studio = *m_studio;
    studio.stopVoice();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (shiftHeld(modifiers))
        studio.selectCard(m_id, true, false);
    else if (commandHeld(modifiers))
        studio.selectCard(m_id, false, true);
    // A member of the multi-selection only takes the focus, so a drag from it carries them all.
    else if (studio.picked().contains(m_id))
        studio.setSelected(m_id);
    else
        studio.selectCard(m_id, false, false);
}

void DragSource::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return event->ignore();
    event->accept();
    if (!m_down || !m_studio || m_id.isNull()) return;
    m_down.reset();
    Studio& studio = *m_studio;
    if (m_quick) {
        if (studio.pillRetryCopy())
            studio.copyPillThought();
        else
            studio.reopenPillThought();
        return;
    }
    // The press already changed the selection.
    if (commandHeld(event->modifiers()) || shiftHeld(event->modifiers())) return;
    studio.open(m_id, false, 0);
}

void DragSource::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!m_down || !m_studio || m_id.isNull()) return;
    // Outside the gallery a card's press stays a click.
    if (!m_quick && !m_studio->inGallery()) return;
    if (QLineF(*m_down, event->scenePosition()).length() <= kDragDistance) return;
    m_down.reset();
    QSet<QUuid> thoughts;
    const std::optional<QStringList> files = dragFiles(thoughts);
    if (!files) return;
    m_dragged = thoughts;
    runDrag(*files, event->position());
}

std::optional<QStringList> DragSource::dragFiles(QSet<QUuid>& thoughts) const {
    Studio& studio = *m_studio;
    if (m_quick && !studio.agentIDs().isEmpty()) {
        // The agent copy is dragged as prepared, without new work; until it is, nothing drags.
        const std::optional<AgentPackage>& package = studio.agentPackage();
        if (!package) return std::nullopt;
        thoughts = studio.agentIDs();
        return package->notes + package->files;
    }
    thoughts = m_quick ? QSet<QUuid>{m_id} : studio.ids();
    Result<QStringList> files = studio.sharing().handoff(thoughts, true);
    if (!files) {
        studio.setInfo(files.failure().message);
        return std::nullopt;
    }
    return *files;
}

void DragSource::runDrag(const QStringList& files, const QPointF& at) {
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& file : files) urls.append(QUrl::fromLocalFile(file));
    data->setUrls(urls);

    // One picture of the fanned icons, placed where the icons lie over this view.
    const QRectF bounds = rect();
    const QRectF first = iconFrame(bounds, 0);
    const QRectF all = first.united(iconFrame(bounds, int(files.size()) - 1));
    const qreal scale = devicePixelRatioF();
    QPixmap picture((all.size() * scale).toSize());
    picture.setDevicePixelRatio(scale);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        QFileIconProvider icons;
        for (int i = int(files.size()) - 1; i >= 0; --i) {
            const QRectF frame = iconFrame(bounds, i).translated(-all.topLeft());
            icons.icon(QFileInfo(files[i])).paint(&painter, frame.toRect());
        }
    }
    // Qt deletes the drag once the other app has taken its data, which may be after the drop moved
    // this view's card off the page; so it hangs off the window, which is still the app's own source.
    auto* drag = new QDrag(window());
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot((at - all.topLeft()).toPoint());

    emit dragStarting(files);
    // The drag runs its own event loop, in which this view may go; what follows needs only these.
    QPointer<DragSource> self(this);
    QPointer<Studio> studio = m_studio;
    const QSet<QUuid> dragged = m_dragged;
    const bool quick = m_quick;
    Qt::DropAction action = Qt::IgnoreAction;
    if (dragRunner()) {
        action = dragRunner()(*drag);
        delete drag;
    } else {
        action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    }
    if (self) self->m_dragged.clear();
    if (action != Qt::CopyAction || !studio) return;
    studio->shelf().move(dragged, ThoughtBucket::shared, studio->clock().date());
    if (dragged.contains(studio->openThoughtID())) studio->setOpenThoughtID(QUuid());
    if (quick) {
        studio->hideCompletely(true, true);
        return;
    }
    studio->browse(studio->page());
    studio->showToast(kSharedToast);
}

}  // namespace glimmet
