#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the bottom bar with its footer until that view is built.
class BottomBarStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

}  // namespace glimmet
