#pragma once

#include "platform/IslandLayout.h"
#include "shell/IslandSpring.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

namespace glimmet {

// Where the shell stands on one frame, in the stage's coordinates (origin top left).
struct IslandShellFrame {
    QRectF shell;
    double opacity = 1;
    double cornerRadius = 0;
    // The snapshot of the departing workspace content, while it cross-fades into the pill: drawn inside
    // the shell with the middle of its bottom edge on the middle of the shell's bottom edge.
    struct Departing {
        double scale = 1;
        double opacity = 1;
        bool operator==(const Departing&) const = default;
    };
    std::optional<Departing> departing;
    // How visible the hosted workspace content is.
    double contentOpacity = 1;

    bool operator==(const IslandShellFrame&) const = default;
};

// The spring integrator behind the island shell: the shell's width, height, corner radius, bottom inset,
// vertical offset and opacity, and the two bar heights the workspace follows. The window never changes size
// while the island moves; only the shell inside it does. Free of widgets: the stage view feeds it frames
// and draws what it computes. Main thread only.
class IslandShellSprings {
public:
    struct Hooks {
        // Called with the header and dock heights after each step of their springs and after every snap.
        std::function<void(double header, double dock)> updateBars;
        // Frames are wanted (a spring moves) or no longer wanted.
        std::function<void()> startFrames;
        std::function<void()> stopFrames;
        // Whether the island window is on screen.
        std::function<bool()> windowVisible;
        // Draw this frame.
        std::function<void(const IslandShellFrame&)> apply;
    };

    static constexpr double kMinimumWidth = 120;
    static constexpr double kMinimumHeight = 44;
    static constexpr double kRestingLine = 32;  // the shell's bottom edge above the window's bottom edge
    static constexpr double kPillHeight = 54;
    static constexpr double kInitialHeader = 58;

    IslandShellSprings(QSizeF initialSize, double initialRadius, bool reduceMotion, Hooks hooks);

    // The stage (the window's content) size; the shell is centred in it horizontally.
    void setStageSize(QSizeF size);
    QSizeF stageSize() const { return m_stage; }

    // Records the new targets and snaps to them (first call, not animated, reduced motion) or springs there.
    void setTarget(const IslandLayout& layout, bool animated);
    // The entrance; also turns a running exit back into an entrance.
    void present();
    // The exit; `completion` runs once the shell has faded out (at once under reduced motion).
    void dismiss(std::function<void()> completion);

    // Whether a snapshot of the content may be taken for the cross-fade into the pill.
    bool canPrepareForPill() const;
    // The snapshot (of the content's current bounds) is in place and the content hidden; the frames that
    // follow cross-fade from one to the other as the shell shrinks towards the pill.
    void beginPillCrossFade(QSizeF snapshotSize);

    // One frame at `timestamp` seconds; `frameDuration` is the time step of the first frame after a start.
    void tick(double timestamp, double frameDuration = 1.0 / 60);
    // The frame timer started or stopped: the next frame is a first frame.
    void resetFrameTime() { m_lastTimestamp.reset(); }

    // Whether a point of the stage belongs to the shell (with 2 points to spare).
    bool hitTest(QPointF point) const;

    // The frame the current spring values give.
    IslandShellFrame frame() const;
    void apply();

    bool dismissing() const { return m_dismissing; }
    bool animating() const { return m_animating; }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on) { m_reduceMotion = on; }
    QSizeF targetSize() const { return m_targetSize; }
    double targetRadius() const { return m_targetRadius; }

    IslandSpring width, height, radius, header, dock, inset, yOffset, alpha;

private:
    // Every spring at rest on the full shell, fully shown, applied at once.
    void restAtTarget();
    void snapInsets();
    void startFrames();
    void stopFrames();
    void endDismissal();

    Hooks m_hooks;
    bool m_reduceMotion;
    QSizeF m_stage;
    QSizeF m_targetSize;
    double m_targetRadius;
    bool m_initialized = false;
    bool m_dismissing = false;
    bool m_animating = false;
    std::optional<double> m_lastTimestamp;
    std::function<void()> m_pendingDismissCompletion;
    std::optional<QSizeF> m_departing;
};

}  // namespace glimmet
