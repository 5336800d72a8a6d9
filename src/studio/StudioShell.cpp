/*
 * Shows and hides the island and hands keyboard focus between it and the previously active app.
 * Hiding a visible island defers the state reset in m_pendingDismissReset until the exit has
 * finished; show() runs it early if the island is called back first. Whichever comes first moves
 * the reset out and empties the member, so it runs once. Device discovery and previews are paused
 * or resumed along with visibility.
 */
#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/IslandShell.h"
#include "platform/RunningApps.h"
#include "sharing/ShareShelf.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

namespace glimmet {

// Presentation as the capture flow and the navigation need it; the window, its placement and its
// animations belong to the island shell behind IslandShell.

void Studio::show() {
    m_hiddenDuringCapture = false;
    m_pillAutoHideTask.reset();
    // Read before activateSelf() brings this app forward. If no other app is in front, the one
    // remembered earlier is kept.
    if (auto front = m_apps->frontmostOther()) m_previousApp = front;
    // Showing from the pill means starting afresh: the draft is opened on home and both return
    // memories are dropped.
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
        // Emptied before the reset runs, so the exit callback finds nothing and can't reset the
        // state of an island that is showing again.
        m_pendingDismissReset = {};
        reset();
    }
    if (!m_shell->isBuilt()) ensureIslandPanel();
    if (m_shell->isVisible()) {
        activateAndFocus();
        // Dismissing: the exit turns back into an entrance.
        if (resetWaiting) m_shell->orderIn();
    } else {
        m_shell->orderIn();
        activateAndFocus();
        restartDeviceWork();
    }
    if (m_attachedWorkStarted && m_page == Page::home && m_phone->phase() == WirelessPhase::idle) m_phone->listen();
    updatePreview();
}

void Studio::activateAndFocus() {
    if (!m_shell->isBuilt()) return;
    m_apps->activateSelf();
    m_shell->makeKey();
    // A note being written keeps the keys.
    if (!m_writing) m_shell->focusContent();
}

// The island comes back from hidden: the devices may have changed while nobody looked.
void Studio::restartDeviceWork() {
    if (!m_usb->discoveryEnabled()) m_usb->startMonitoring();
    m_devBoost->refresh(false);
    const WirelessPhase phase = m_phone->phase();
    // The companion is launched without being asked only when no USB device is present and the
    // wireless link isn't already past listening.
    if (m_usb->devices().isEmpty() && m_devBoost->autoLaunchCompanion() && m_devBoost->selectedDevice() &&
        (phase == WirelessPhase::idle || phase == WirelessPhase::listening)) {
        launchCompanionFromMac(true);
    }
}

// With resetToHome the page, the editor and the pill state are cleared too; without it only typing
// and open panels are, so the next show() returns to the same page.
void Studio::hideCompletely(bool resetToHome, bool reactivatePrevious) {
    m_pillAutoHideTask.reset();
    m_shelf->flushPendingPersist();
    cancelMemoPlayback();
    if (!isNarrating() && m_editor) m_editor->pause();
    // A running capture goes on while hidden and keeps its preview, so the preview is suspended
    // only when nothing is being captured.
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
        // Stored before orderOut(), whose callback looks for it. Until then the page and editor
        // stay as they are while the island leaves.
        m_pendingDismissReset = reset;
        m_shell->orderOut([weak] {
            if (!weak || !weak->m_pendingDismissReset) return;
            auto pending = std::move(weak->m_pendingDismissReset);
            weak->m_pendingDismissReset = {};
            pending();
        });
        return;
    }
    // With nothing on screen there is no exit to wait for, so the reset runs at once.
    m_pendingDismissReset = {};
    if (m_shell->isBuilt()) m_shell->orderOut({});
    reset();
}

void Studio::toggle() {
    // A pill or an island on its way out counts as hidden, so toggling either one brings the
    // island back in full.
    if (m_shell->isVisible() && !m_pendingDismissReset && m_page != Page::pill) {
        hideCompletely(false, true);
    } else {
        show();
    }
}

void Studio::reclaimKeyIfVisible() {
    // An attached sheet keeps the keyboard, and the pill doesn't take it.
    if (!m_shell->isVisible() || m_page == Page::pill || m_shell->hasAttachedSheet()) return;
    if (!m_shell->isKey()) m_shell->makeKey();
    if (!m_writing) m_shell->focusContent();
}

void Studio::disconnect() {
    if (busy()) return;
    m_phone->end();
    if (m_page == Page::pill) {
        setPage(Page::home);
        hideCompletely(false, true);
    } else if (m_page == Page::home && m_shell->isVisible()) {
        // Ending the session also stops listening, so a visible home page starts it again for the
        // next connection.
        m_phone->listen();
    }
}

void Studio::openSettings(const QString& section) { emit settingsRequested(section); }

}  // namespace glimmet
