#pragma once

#include "workspace/PillLook.h"

#include <QWidget>

namespace glimmet {

class Thumbnail;

// The pill's round picture of its capture with the status badge pushed past its lower right corner.
class PillThumbnail final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 38;

    explicit PillThumbnail(QWidget* parent = nullptr);
    ~PillThumbnail() override;

    void setFile(const QString& path);
    void setState(const PillState& state);
    PillBadge badge() const { return pillBadge(m_state); }
    Thumbnail* thumbnail() const { return m_thumbnail; }

    QSize sizeHint() const override { return {kSide + 4, kSide + 3}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    class Overlay;
    void updateTicker();

    Thumbnail* m_thumbnail;
    Overlay* m_overlay;
    PillState m_state;
    int m_ticker = 0;
    double m_spinnerTime = 0;
};

}  // namespace glimmet
