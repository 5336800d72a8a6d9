#pragma once

#include "kit/AnimatedValue.h"
#include "store/Thought.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QScrollArea;

namespace glimmet {

class DockTile;
class Studio;

// The open thought's captures as small tiles in the editor: a thumbnail with video and voice badges, a white
// ring round the capture on show, a delete badge on hover and a context menu; a dashed tile at the end
// takes another screenshot into the thought. It changes nothing but through the controller.
class CaptureStackDock final : public QWidget {
    Q_OBJECT
public:
    CaptureStackDock(Studio& studio, const Thought& thought, QWidget* parent = nullptr);

    const Thought& thought() const { return m_thought; }
    // Follows a new version of the same thought (files added or removed).
    void setThought(const Thought& thought);

    std::optional<int> hoveredIndex() const { return m_hovered; }
    void tileEntered(int offset);
    void tileLeft(int offset);

    QList<DockTile*> tiles() const;
    DockTile* tile(int offset) const;
    QAbstractButton* addTile() const;
    QScrollArea* scrollArea() const { return m_scroll; }
    // The ring's place in the row, moving to the current tile.
    QRectF ringRect() const;

    // The tile's menu rows, in order (a divider is an empty title).
    QStringList menuTitles(int offset) const;
    void showMenu(int offset, const QPoint& globalPosition);

    // Left out of what assistive technology sees (while a narration runs).
    void setHiddenFromAccessibility(bool hidden);
    bool isHiddenFromAccessibility() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Row;
    class AddTile;
    void rebuild();
    void follow();
    void layOut();
    void scrollToCurrent(bool animate);
    bool narrating() const;

    Studio& m_studio;
    Thought m_thought;
    std::optional<int> m_hovered;
    QScrollArea* m_scroll;
    QWidget* m_row;
    Row* m_ring;
    AddTile* m_add;
    QHash<QString, DockTile*> m_tiles;
    QString m_currentFile;
    bool m_built = false;
    AnimatedValue m_ringX;
    AnimatedValue m_scrollX;
    // The tile row's width the scroll area follows, springing as captures come and go.
    AnimatedValue m_rowWidth;
};

}  // namespace glimmet
