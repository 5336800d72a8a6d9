#pragma once

#include "platform/IslandLayout.h"
#include "platform/IslandShell.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <functional>
#include <memory>

namespace glimmet {

class BarSpringState;
class IslandStageView;
class IslandWindow;

// The island as the controller drives it: builds the window and its spring shell once around the root view,
// places the canvas at the bottom of the screen under the pointer, plays the entrance and the exit and
// hands the keyboard focus to the island. Main thread only.
class QtIslandShell final : public QObject, public IslandShell {
    Q_OBJECT
public:
    struct Options {
        // Builds the workspace the shell hosts; called once, by `build`.
        std::function<QWidget*()> rootView;
        // Receives the bar heights the shell springs; must outlive the shell.
        BarSpringState* bars = nullptr;
        QSizeF initialSize{356, 386};
        bool reduceMotion = false;
        // Told the size of the visible frame of the screen the island goes to.
        std::function<void(QSizeF)> screenVisibleSize;
        double initialRadius = 26;
    };

    explicit QtIslandShell(Options options, QObject* parent = nullptr);
    ~QtIslandShell() override;

    void build() override;
    bool isBuilt() const override { return m_window != nullptr; }
    bool isVisible() const override;
    bool isKey() const override;
    void makeKey() override;
    void focusContent() override;
    bool hasAttachedSheet() const override;
    bool anotherWindowIsKey() const override;
    void orderIn() override;
    void orderOut(std::function<void()> finished) override;

    void setTarget(const IslandLayout& layout, bool animated) override;
    void prepareForPill() override;
    void afterFirstFrame(std::function<void()> work) override;

    // Both take effect at `build`: the controller that owns the bar heights is made after its shell.
    void setRootView(std::function<QWidget*()> rootView) { m_options.rootView = std::move(rootView); }
    void setBars(BarSpringState* bars) { m_options.bars = bars; }
    void setScreenVisibleSize(std::function<void(QSizeF)> report) { m_options.screenVisibleSize = std::move(report); }
    // The shell's first size and radius: the root view's own first layout.
    void setInitialLayout(const IslandLayout& layout) {
        m_options.initialSize = layout.size;
        m_options.initialRadius = layout.cornerRadius;
    }

    IslandWindow* window() const { return m_window.get(); }
    IslandStageView* stage() const { return m_stage; }

private:
    void positionCanvas();

    Options m_options;
    std::unique_ptr<IslandWindow> m_window;
    IslandStageView* m_stage = nullptr;
};

}  // namespace glimmet
