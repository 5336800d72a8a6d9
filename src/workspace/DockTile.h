#pragma once

#include "kit/AnimatedValue.h"
#include "kit/TransitionPresence.h"
#include "store/CaptureBadges.h"

#include <QAbstractButton>
#include <QPointer>

namespace glimmet {

class CaptureStackDock;
class Thumbnail;

// One capture of the dock: its thumbnail, the video and voice capsule, and the border that brightens and
// grows a little under the pointer. The delete badge lives beside it in the row, so it can stand past the
// tile's corner.
class DockTile final : public QAbstractButton {
    Q_OBJECT
public:
    // Room round the 46 × 54 picture for the hover growth.
    static constexpr int kMargin = 2;

    // `reveal`: the tile comes into a row already on show, so it enters as controls do.
    DockTile(CaptureStackDock& dock, const QString& path, QWidget* row, bool reveal);
    ~DockTile() override;

    QString path() const { return m_path; }
    int offset() const { return m_offset; }
    void setOffset(int offset, int files, bool current, const QString& deleteHelp);
    void setBadges(const CaptureBadges& badges);
    CaptureBadges badges() const { return m_badges; }
    void setHovered(bool hovered);
    // Its place in the row: the first set at once, later ones sliding there.
    void place(const QPoint& topLeft);
    // Its capture was removed: it fades away where it stands, and then deletes itself.
    void leave();
    bool isLeaving() const { return m_leaving; }
    bool isCurrent() const { return m_current; }
    QAbstractButton* deleteBadge() const { return m_delete; }
    Thumbnail* thumbnail() const { return m_thumbnail; }
    // The picture's frame in the tile.
    QRectF contentRect() const;

    QSize sizeHint() const override;

signals:
    void deleteRequested(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    class Overlay;
    void placeParts();

    CaptureStackDock& m_dock;
    QString m_path;
    int m_offset = 0;
    bool m_current = false;
    bool m_hovered = false;
    bool m_placed = false;
    bool m_leaving = false;
    CaptureBadges m_badges;
    Thumbnail* m_thumbnail;
    Overlay* m_overlay;
    QPointer<QAbstractButton> m_delete;
    AnimatedValue m_hover;
    AnimatedValue m_x;
    TransitionPresence m_presence;
};

}  // namespace glimmet
