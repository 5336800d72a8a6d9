#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the capture stage: the live picture or the open capture until that view is built.
class CaptureStageStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QStringList lines() const override;
};

}  // namespace glimmet
