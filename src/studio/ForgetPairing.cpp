/*
 * Ends the session first, then settles the known flag or the error text once the deletion reports
 * its status.
 */
#include "studio/ForgetPairing.h"

#include "studio/Studio.h"
#include "studio/WirelessLink.h"

#include <QPointer>

namespace glimmet {

void forgetPairing(Studio& studio, bool listenAgain) {
    if (studio.busy()) return;
    studio.phone().end();
    QPointer<Studio> guarded(&studio);
    studio.phone().forgetRemembered([guarded, listenAgain](Keychain::Status status) {
        // The studio may be gone when the status arrives; the QPointer is then null.
        if (!guarded) return;
        if (status == Keychain::Status::success || status == Keychain::Status::itemNotFound)
            guarded->phone().setKnown(false);
        else
            guarded->setInfo(kForgetPairingFailed);
        // Runs after a failed deletion too.
        if (listenAgain) guarded->phone().listen();
    });
}

}  // namespace glimmet
