#pragma once

#include <QString>

namespace glimmet {

class Studio;

inline const QString kForgetPairingFailed = QStringLiteral("Couldn’t forget this iPhone. Try again.");

// Ends the companion session and deletes the remembered pairing off the main thread. A keychain that
// had no such item counts as forgotten; any other failure keeps the pairing known and says so in the
// controller's info. Does nothing while a capture is under way: ending the session would drop it.
void forgetPairing(Studio& studio, bool listenAgain);

}  // namespace glimmet
