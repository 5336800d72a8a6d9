#include "studio/Studio.h"

#include "platform/IslandShell.h"
#include "platform/RunningApps.h"
#include "store/ThoughtShelf.h"

namespace glimmet {

// Presentation as the capture flow and the navigation need it; the window, its placement and its
// animations belong to the island shell behind IslandShell.

void Studio::show() {
    m_hiddenDuringCapture = false;
    m_pillAutoHideTask.reset();
    if (auto front = m_apps->frontmostOther()) m_previousApp = front;
    if (m_page == Page::pill) {
        setOpenThoughtID(draftID());
        m_galleryBeforeEditor.reset();
        m_workspaceBeforeGallery.reset();
        setPillRetryCopy(false);
        setPage(Page::home);
    }
    const bool resetWaiting = static_cast<bool>(m_pendingDismissReset);
    if (resetWaiting) {
        auto reset = std::move(m_pendingDismissReset);
        m_pendingDismissReset = {};
        reset();
    }
    if (!m_shell->isBuilt()) ensureIslandPanel();
    if (m_shell->isVisible() && !resetWaiting) {
        m_apps->activateSelf();
        if (!m_shell->isKey()) m_shell->makeKey();
    } else {
        m_apps->activateSelf();
        m_shell->orderIn();
        m_shell->makeKey();
    }
    if (m_opened && m_page == Page::home && m_phone->phase() == WirelessPhase::idle) m_phone->listen();
    updatePreview();
}

void Studio::hideCompletely(bool resetToHome, bool reactivatePrevious) {
    m_pillAutoHideTask.reset();
    m_shelf->flushPendingPersist();
    cancelMemoPlayback();
    if (!isNarrating() && m_editor) m_editor->pause();
    m_hiddenDuringCapture = busy();
    if (!m_hiddenDuringCapture) suspendPreview();
    if (reactivatePrevious && m_previousApp) m_apps->activate(*m_previousApp);

    QPointer<Studio> weak(this);
    auto reset = [weak, resetToHome] {
        if (!weak) return;
        Studio& s = *weak;
        s.setWriting(false);
        s.setCopyModifier(CopyModifier::none);
        s.setRevealCode(false);
        s.setShortcuts(false);
        s.setChoosingDeviceForMovie(std::nullopt);
        s.setChangingShortcut(false);
        if (!resetToHome) return;
        s.setInfo({});
        s.setEditor(nullptr);
        s.setPicture({});
        s.m_galleryBeforeEditor.reset();
        s.m_workspaceBeforeGallery.reset();
        s.setOpenThoughtID(s.draftID());
        s.setSavedID({});
        s.setSavedFile({});
        s.setPillPreparing(false);
        s.setPillCopied(false);
        s.setPillShelved(false);
        s.setPillRetryCopy(false);
        s.setPage(Page::home);
    };
    if (m_shell->isBuilt() && m_shell->isVisible()) {
        m_pendingDismissReset = reset;
        m_shell->orderOut([weak] {
            if (!weak || !weak->m_pendingDismissReset) return;
            auto pending = std::move(weak->m_pendingDismissReset);
            weak->m_pendingDismissReset = {};
            pending();
        });
        return;
    }
    m_pendingDismissReset = {};
    if (m_shell->isBuilt()) m_shell->orderOut({});
    reset();
}

void Studio::toggle() {
    if (m_shell->isVisible() && !m_pendingDismissReset && m_page != Page::pill) {
        hideCompletely(false, true);
    } else {
        show();
    }
}

void Studio::reclaimKeyIfVisible() {
    if (!m_shell->isVisible() || m_page == Page::pill || m_shell->hasAttachedSheet()) return;
    if (!m_shell->isKey()) m_shell->makeKey();
}

void Studio::disconnect() {
    if (busy()) return;
    m_phone->end();
    if (m_page == Page::pill) {
        setPage(Page::home);
        hideCompletely(false, true);
    } else if (m_page == Page::home && m_shell->isVisible()) {
        m_phone->listen();
    }
}

void Studio::openSettings(const QString& section) { emit settingsRequested(section); }

}  // namespace glimmet
