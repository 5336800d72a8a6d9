#pragma once

#include "workspace/StandInView.h"

namespace glimmet {

// Stands in for the pairing stage with its QR code until that view is built.
class PairingStageStandIn final : public StandInView {
    Q_OBJECT
public:
    using StandInView::StandInView;

    QString title() const override;
    QStringList lines() const override;
};

}  // namespace glimmet
