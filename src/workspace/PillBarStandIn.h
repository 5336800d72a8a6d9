#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the capture-result pill until that view is built.
class PillBarStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
};

}  // namespace glimmet
