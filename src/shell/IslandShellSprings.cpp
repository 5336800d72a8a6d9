/*
 * Moves the island's shell with eight springs, for its size, radius, bars, inset, offset and
 * opacity. setTarget, present and dismiss set where the springs should go and start the frames;
 * tick then steps them, hands the resulting frame to the apply hook and stops the frames once
 * nothing moves. m_targetSize and m_targetRadius keep the full shell's shape even while an exit
 * aims the springs elsewhere. m_dismissing decides which constants apply, whether new targets take
 * effect at once and whether the shell takes hits.
 */
#include "shell/IslandShellSprings.h"

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

struct Constants {
    double stiffness;
    double damping;
};

// Shape springs (width, height, radius, bars, inset) and presence springs (offset, opacity).
constexpr Constants kShape{360, 33};
constexpr Constants kShapeDismissing{460, 38};
constexpr Constants kPresence{420, 36};
constexpr Constants kPresenceDismissing{520, 42};

}  // namespace

IslandShellSprings::IslandShellSprings(QSizeF initialSize, double initialRadius, bool reduceMotion, Hooks hooks)
    : width(IslandSpring::resting(initialSize.width())),
      height(IslandSpring::resting(initialSize.height())),
      radius(IslandSpring::resting(initialRadius)),
      header(IslandSpring::resting(kInitialHeader)),
      dock(IslandSpring::resting(0)),
      inset(IslandSpring::resting(0)),
      yOffset(IslandSpring::resting(0)),
      alpha(IslandSpring::resting(1)),
      m_hooks(std::move(hooks)),
      m_reduceMotion(reduceMotion),
      m_targetSize(initialSize),
      m_targetRadius(initialRadius) {}

// The shell's place depends on the stage's size, so the frame is worked out again at once.
void IslandShellSprings::setStageSize(QSizeF size) {
    m_stage = size;
    apply();
}

void IslandShellSprings::setTarget(const IslandLayout& layout, bool animated) {
    const QSizeF size(std::max(std::round(layout.size.width()), kMinimumWidth),
                      std::max(std::round(layout.size.height()), kMinimumHeight));
    // Compared before the targets below are overwritten. Sizes are rounded first, so a width going
    // from 356 to 356.4 is no change.
    const bool changed =
        std::abs(size.width() - m_targetSize.width()) > 0.5 || std::abs(size.height() - m_targetSize.height()) > 0.5 ||
        std::abs(layout.cornerRadius - m_targetRadius) > 0.5 || std::abs(layout.bottomInset - inset.target) > 0.5 ||
        layout.header != header.target || layout.dock != dock.target;

    header.target = layout.header;
    dock.target = layout.dock;
    inset.target = layout.bottomInset;
    m_targetSize = size;
    m_targetRadius = layout.cornerRadius;

    // The exit keeps its own targets; these are used once it ends.
    if (m_dismissing) return;

    // The first layout, or one without animation, is taken on at once. Offset and opacity are left
    // alone, so an entrance under way still finishes those.
    if (!m_initialized || !animated || m_reduceMotion) {
        m_initialized = true;
        width = IslandSpring::resting(size.width());
        height = IslandSpring::resting(size.height());
        radius = IslandSpring::resting(layout.cornerRadius);
        snapInsets();
        apply();
        return;
    }
    if (!changed) return;
    width.target = size.width();
    height.target = size.height();
    radius.target = layout.cornerRadius;
    startFrames();
}

// An exit that is cut short here drops its completion without calling it.
void IslandShellSprings::present() {
    const bool wasDismissing = m_dismissing;
    m_dismissing = false;
    m_pendingDismissCompletion = nullptr;

    if (m_reduceMotion) {
        restAtTarget();
        return;
    }

    // From a slightly smaller, lower, invisible shell; a running exit instead turns round where it is.
    if (!wasDismissing) {
        // A target of 356 by 386 enters at 334.64 by 347.4, unless a minimum is larger. The offset
        // of -14 puts the shell 14 points lower.
        width = {std::max(m_targetSize.width() * 0.94, kMinimumWidth), width.target, 0};
        height = {std::max(m_targetSize.height() * 0.9, kMinimumHeight), height.target, 0};
        snapInsets();
        radius = IslandSpring::resting(m_targetRadius);
        yOffset = {-14, yOffset.target, 0};
        alpha = {0, alpha.target, 0};
    }
    width.target = m_targetSize.width();
    height.target = m_targetSize.height();
    radius.target = m_targetRadius;
    yOffset.target = 0;
    alpha.target = 1;
    m_initialized = true;
    apply();
    startFrames();
}

// With reduced motion the completion runs before this returns and the springs stay as they are. A
// second call during an exit replaces the first one's completion.
void IslandShellSprings::dismiss(std::function<void()> completion) {
    if (m_reduceMotion) {
        m_dismissing = false;
        m_pendingDismissCompletion = nullptr;
        if (completion) completion();
        return;
    }
    m_dismissing = true;
    m_pendingDismissCompletion = std::move(completion);
    width.target = std::max(m_targetSize.width() * 0.95, kMinimumWidth);
    height.target = std::max(m_targetSize.height() * 0.92, kMinimumHeight);
    yOffset.target = -12;
    alpha.target = 0;
    startFrames();
}

// Without a visibility hook the window counts as hidden.
bool IslandShellSprings::canPrepareForPill() const {
    const bool visible = m_hooks.windowVisible && m_hooks.windowVisible();
    return visible && m_targetSize.height() > kPillHeight && !m_reduceMotion;
}

// Applies nothing yet: until the target is lower than the snapshot, frame finds no height to give
// up and apply would forget the snapshot.
void IslandShellSprings::beginPillCrossFade(QSizeF snapshotSize) { m_departing = snapshotSize; }

void IslandShellSprings::tick(double timestamp, double frameDuration) {
    // The first tick after a start has no earlier timestamp and takes the frame's duration. The
    // limits keep a 200 ms stall from moving the springs by more than 33 ms.
    double dt = m_lastTimestamp ? timestamp - *m_lastTimestamp : frameDuration;
    dt = std::clamp(dt, 1.0 / 240, 1.0 / 30);
    m_lastTimestamp = timestamp;

    const Constants shape = m_dismissing ? kShapeDismissing : kShape;
    const Constants presence = m_dismissing ? kPresenceDismissing : kPresence;

    bool moving = false;
    // The |= always evaluates its right side, so each spring is stepped even when an earlier one
    // is still moving.
    moving |= width.step(dt, shape.stiffness, shape.damping);
    moving |= header.step(dt, shape.stiffness, shape.damping);
    moving |= dock.step(dt, shape.stiffness, shape.damping);
    if (m_hooks.updateBars) m_hooks.updateBars(header.value, dock.value);
    moving |= inset.step(dt, shape.stiffness, shape.damping);
    moving |= height.step(dt, shape.stiffness, shape.damping);
    moving |= radius.step(dt, shape.stiffness, shape.damping);
    moving |= yOffset.step(dt, presence.stiffness, presence.damping);
    moving |= alpha.step(dt, presence.stiffness, presence.damping);

    apply();

    if (m_dismissing) {
        // Below an opacity of 0.04 the exit ends even if the shape is still moving.
        if (!moving || alpha.value < 0.04) endDismissal();
    } else if (!moving) {
        stopFrames();
    }
}

void IslandShellSprings::endDismissal() {
    stopFrames();
    // Taken out, with the flag cleared, before it is called: the completion may call present or
    // dismiss, and their new state must not be overwritten afterwards.
    std::function<void()> completion = std::move(m_pendingDismissCompletion);
    m_pendingDismissCompletion = nullptr;
    m_dismissing = false;
    alpha = IslandSpring::resting(0);
    apply();
    if (completion) completion();
    // The completion may have presented the island again, or kept it on screen.
    if (m_dismissing || animating() || (m_hooks.windowVisible && m_hooks.windowVisible())) return;

    // The hidden window holds the full shell, ready for the next entrance.
    restAtTarget();
}

void IslandShellSprings::restAtTarget() {
    width = IslandSpring::resting(m_targetSize.width());
    height = IslandSpring::resting(m_targetSize.height());
    snapInsets();
    radius = IslandSpring::resting(m_targetRadius);
    yOffset = IslandSpring::resting(0);
    alpha = IslandSpring::resting(1);
    apply();
}

// Jumps to the targets already set and tells the bars itself, since no tick may follow.
void IslandShellSprings::snapInsets() {
    inset.snap();
    header.snap();
    dock.snap();
    if (m_hooks.updateBars) m_hooks.updateBars(header.value, dock.value);
}

void IslandShellSprings::startFrames() {
    if (m_animating) return;
    m_animating = true;
    // Forgets the last run's time, so the pause since then does not count as a step.
    m_lastTimestamp.reset();
    if (m_hooks.startFrames) m_hooks.startFrames();
}

void IslandShellSprings::stopFrames() {
    if (!m_animating) return;
    m_animating = false;
    m_lastTimestamp.reset();
    if (m_hooks.stopFrames) m_hooks.stopFrames();
}

IslandShellFrame IslandShellSprings::frame() const {
    IslandShellFrame frame;
    const double w = std::max(width.value, kMinimumWidth);
    const double h = std::max(height.value, kMinimumHeight);
    frame.opacity = std::clamp(alpha.value, 0.0, 1.0);
    // At most half the shorter side, where the shell becomes a capsule.
    frame.cornerRadius = std::clamp(radius.value, 0.0, std::min(w, h) / 2);
    const double x = (m_stage.width() - w) * 0.5;
    // Measured up from the stage's lower edge, so a negative offset lowers the shell.
    const double bottom = inset.value + kRestingLine + yOffset.value;
    frame.shell = QRectF(x, m_stage.height() - bottom - h, w, h);

    if (m_departing) {
        const double bh = m_departing->height(), bw = m_departing->width();
        const double d = bh - m_targetSize.height();
        if (d > 0) {
            // p is the share of the height still to give up, from 1 down to 0. With a snapshot 400
            // high, a target of 100 and the shell at 250 it is 150 / 300 = 0.5: the snapshot has
            // opacity 0.73 and the content 0. At a height of 160 it is 0.2, giving 0.24 and 0.44.
            // Under one point of difference the division is left out.
            const double p = d >= 1 ? (h - m_targetSize.height()) / d : h - m_targetSize.height();
            if (p > 0.05 && !m_dismissing) {
                frame.departing = IslandShellFrame::Departing{std::min(w / bw, std::min(h / bh, 1.0)),
                                                              std::min((p - 0.05) / 0.62, 1.0)};
                frame.contentOpacity = std::max(1 - 2.8 * p, 0.0);
            }
        }
    }
    return frame;
}

void IslandShellSprings::apply() {
    const IslandShellFrame current = frame();
    // A finished cross-fade forgets its snapshot, and the content shows again.
    if (m_departing && !current.departing) m_departing.reset();
    if (m_hooks.apply) m_hooks.apply(current);
}

// Tests the shell's rectangle with 2 points to spare, so the rounded-off corners count as hits
// too.
bool IslandShellSprings::hitTest(QPointF point) const {
    if (m_dismissing || alpha.value <= 0.05) return false;
    return frame().shell.adjusted(-2, -2, 2, 2).contains(point);
}

}  // namespace glimmet
