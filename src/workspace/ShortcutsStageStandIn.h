#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the keyboard help panel until that view is built.
class ShortcutsStageStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QStringList lines() const override;
};

}  // namespace glimmet
