/*
 * Stores each bar height before signalling, so slots read the new value; an equal value emits
 * nothing.
 */
#include "platform/BarSpringState.h"

namespace glimmet {

void BarSpringState::setHeader(const std::optional<double>& header) {
    if (m_header == header) return;
    m_header = header;
    emit headerChanged();
}

void BarSpringState::setDock(const std::optional<double>& dock) {
    if (m_dock == dock) return;
    m_dock = dock;
    emit dockChanged();
}

}  // namespace glimmet
