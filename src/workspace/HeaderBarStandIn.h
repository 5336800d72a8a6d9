#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the header bar until that view is built.
class HeaderBarStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

}  // namespace glimmet
