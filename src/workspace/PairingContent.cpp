/*
 * Turns the session's inputs into the pairing stage's content through an ordered chain of rules,
 * without side effects.
 */
#include "workspace/PairingContent.h"

namespace glimmet::pairingContent {

PairingContent derive(const PairingInputs& in) {
    PairingContent content;
    // The phase is tested before the invitation, so one still present while connected or idle does
    // not bring back the QR code.
    if (in.phase == WirelessPhase::connected) {
        content.kind = PairingKind::connected;
        content.showQRKeycap = !in.pairingOverUSB;
    } else if (in.phase == WirelessPhase::idle) {
        content.kind = PairingKind::idle;
    } else if (in.hasInvitation) {
        content.kind = PairingKind::invitation;
        content.codeRow = in.revealCode;
        if (!in.pairingOverUSB && in.boostDeviceName)
            content.boostLine = *in.boostDeviceName + QStringLiteral(" · Press S for instant shot");
    } else {
        content.kind = PairingKind::waiting;
    }
    return content;
}

}  // namespace glimmet::pairingContent
