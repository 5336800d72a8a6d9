#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the device chooser until that view is built.
class DeviceChooserStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QStringList lines() const override;
};

}  // namespace glimmet
