#pragma once

#include <QScrollArea>

namespace glimmet {

// A vertical scroll view of the island's stages: clear behind its content, a thin light indicator on the
// dark glass, never a horizontal bar.
class StageScrollArea final : public QScrollArea {
    Q_OBJECT
public:
    explicit StageScrollArea(QWidget* parent = nullptr);

    // A scroll view that fills `stage` edge to edge, the stage clear behind it with white text.
    static StageScrollArea* filling(QWidget* stage);

    // Makes `body` the scrolled content and deletes the previous one later (a click may still be running in it).
    void replaceBody(QWidget* body);
    // Scrolls by the least amount that shows `child` whole; nothing when it is already in view.
    void reveal(QWidget* child);
};

}  // namespace glimmet
