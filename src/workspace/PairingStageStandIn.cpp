#include "workspace/PairingStageStandIn.h"

#include "studio/Studio.h"
#include "workspace/Workspace.h"

namespace glimmet {

QString PairingStageStandIn::title() const { return QStringLiteral("Glimmet"); }

QStringList PairingStageStandIn::lines() const {
    const Studio& studio = workspace().studio();
    QStringList shown{studio.phone().message()};
    const auto invitation = studio.phone().invitation();
    if (studio.revealCode() && invitation) shown << invitation->pairing.code;
    shown << studio.chord().label + QStringLiteral(" shows and hides Glimmet");
    return shown;
}

}  // namespace glimmet
