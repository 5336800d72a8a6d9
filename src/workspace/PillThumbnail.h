#pragma once

#include "kit/AnimatedValue.h"
#include "workspace/PillLook.h"

#include <QWidget>

namespace glimmet {

class SpinnerView;
class Thumbnail;

// The pill's round picture of its capture with the status badge pushed past its lower right corner.
class PillThumbnail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 38;

    explicit PillThumbnail(QWidget* parent = nullptr);
    ~PillThumbnail() override;

    void setFile(const QString& path);
    // A change of badge crossfades along `animation`.
    void setState(const PillState& state, const Animation& animation);
    PillBadge badge() const { return pillBadge(m_state); }
    Thumbnail* thumbnail() const { return m_thumbnail; }
    // Turning on the badge while the copy is prepared.
    SpinnerView* spinner() const { return m_spinner; }
    // 0 … 1: how far the current badge has faded in over the one before.
    double badgeShown() const;

    QSize sizeHint() const override { return {kSide + 4, kSide + 3}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    class Overlay;
    void showBadge();

    Thumbnail* m_thumbnail;
    Overlay* m_overlay;
    SpinnerView* m_spinner;
    PillState m_state;
    PillState m_previous;
    bool m_stateSet = false;
    AnimatedValue m_badgeFade;
};

}  // namespace glimmet
