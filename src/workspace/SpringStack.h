#pragma once

#include "kit/AnimatedValue.h"
#include "kit/ContentTransition.h"
#include "kit/TransitionPresence.h"

#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace glimmet {

// A vertical stack of keyed parts, each centred across the stack (or filling its width), the whole centred
// in the stack or resting on its bottom margin. On a change the parts that stay spring from where they stood
// to their new places under the change's animation, and the parts that come or go run their transition. A
// part on its way in or out is painted from a snapshot, so it needs no effect of its own; one that has left
// is deleted.
class SpringStack final : public QWidget {
    Q_OBJECT
public:
    enum class Placement { centre, bottom };

    struct Part {
        Part(QString key, QWidget* widget, int gapBefore = 0, bool fill = false,
             ContentTransition transition = ContentTransition::opacity(), QMargins bleed = {})
            : key(std::move(key)),
              widget(widget),
              gapBefore(gapBefore),
              fill(fill),
              transition(std::move(transition)),
              bleed(bleed) {}

        QString key;
        QWidget* widget;  // taken over by the stack
        int gapBefore;    // space above it; none above the first part
        bool fill;        // as wide as the stack, else its own width, centred
        ContentTransition transition;
        QMargins bleed;  // how far the widget paints outside its place (a shadow), taking no room
    };

    // Where a part stands now, on its way or in place.
    struct Standing {
        QRect rect;           // its place, without the bleed
        double presence = 1;  // 0 at the far end of its transition, 1 in place
        bool leaving = false;
    };

    SpringStack(Placement placement, QMargins margins, QWidget* parent = nullptr);
    ~SpringStack() override;

    // Room kept free on each side; a change of it moves the parts at once.
    void setMargins(QMargins margins);
    // Makes `parts` the stack's content, in order. A part whose key is already there keeps its place and springs
    // to its new one under `animation`, taking the widget given (the old one goes at once when it differs); a
    // new key comes in with its transition, a missing one leaves with it.
    void setParts(std::vector<Part> parts, const Animation& animation);

    // Measures the parts again after one changed its size on its own: they take their new places, those on their
    // way keep travelling.
    void refit();

    // The widget of a part that is there (not leaving); none without that key.
    QWidget* widget(const QString& key) const;
    // A part that is there or still leaving.
    std::optional<Standing> standing(const QString& key) const;
    // Everything on show, parts on their way included.
    QRegion paintedRegion() const;
    bool isAnimating() const;

    QSize sizeHint() const override;

signals:
    // A part moved, came, went or changed its look on the way.
    void moved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Item;
    // Sends the parts that are there to their places under `animation`; with `onlyMoving` the parts at rest
    // jump there.
    void relayout(const Animation& animation, bool onlyMoving);
    void place(Item& item);
    // Shows the widgets that have arrived and drops the parts that have left.
    void sweep();
    QPixmap snapshotOf(QWidget* widget) const;
    QSize sizeOf(QWidget* widget, bool fill) const;

    Placement m_placement;
    QMargins m_margins;
    std::vector<std::unique_ptr<Item>> m_items;
    // Parts that have left, deleted after the signal that dropped them.
    std::vector<std::unique_ptr<Item>> m_gone;
    Animation m_lastAnimation;
    bool m_rebuilding = false;
};

}  // namespace glimmet
