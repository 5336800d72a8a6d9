#pragma once

#include "studio/WirelessLink.h"

#include <QString>

#include <optional>

namespace glimmet {

// What the pairing stage shows, derived from the companion session and the controller's switches.
enum class PairingKind {
    connected,   // the phone waits for the user to start sharing
    idle,        // nothing listens
    invitation,  // the QR code to scan
    waiting,     // listening, no invitation published yet
};

struct PairingInputs {
    WirelessPhase phase = WirelessPhase::idle;
    bool hasInvitation = false;
    bool revealCode = false;
    bool pairingOverUSB = false;
    std::optional<QString> boostDeviceName;  // the selected Dudodezev Azuze device
};

struct PairingContent {
    PairingKind kind = PairingKind::waiting;
    bool showQRKeycap = false;         // "P" on "Show QR Code"
    bool codeRow = false;              // the manual code under the QR tile
    std::optional<QString> boostLine;  // "<name> · Press S for instant shot"

    bool operator==(const PairingContent&) const = default;
};

namespace pairingContent {

inline const QString kStartSharing = QStringLiteral("Start sharing on iPhone");
inline const QString kOnceActive = QStringLiteral("Once active, press S for a screenshot or R to record.");
inline const QString kShowQR = QStringLiteral("Show QR Code");
inline const QString kReconnect = QStringLiteral("Reconnect");
inline const QString kScan = QStringLiteral("Scan with Glimmet on iPhone");
inline const QString kQrName = QStringLiteral("Pairing QR code");

// The first rule that applies: connected, idle, an invitation to show, else waiting for one.
PairingContent derive(const PairingInputs& inputs);

}  // namespace pairingContent

}  // namespace glimmet
