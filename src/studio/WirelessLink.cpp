/*
 * Turns a wireless phase into its enumerator's name as text.
 */
#include "studio/WirelessLink.h"

namespace glimmet {

QString wirelessPhaseName(WirelessPhase phase) {
    switch (phase) {
        case WirelessPhase::idle: return QStringLiteral("idle");
        case WirelessPhase::listening: return QStringLiteral("listening");
        case WirelessPhase::connected: return QStringLiteral("connected");
        case WirelessPhase::ready: return QStringLiteral("ready");
        case WirelessPhase::starting: return QStringLiteral("starting");
        case WirelessPhase::recording: return QStringLiteral("recording");
        case WirelessPhase::receiving: return QStringLiteral("receiving");
    }
    // Reached only by a value outside the enumerators; without a default label, compilers can warn
    // when a new phase lacks a case.
    return {};
}

}  // namespace glimmet
