#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/Alerts.h"
#include "platform/HotKeyRegistrar.h"
#include "platform/IslandShell.h"
#include "sharing/ShareShelf.h"
#include "store/SidecarWriter.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

namespace glimmet {

void Studio::ensureIslandPanel() {
    if (m_shell->isBuilt()) return;
    m_shell->build();
    attach();
}

void Studio::attach() {
    if (m_opened) {
        show();
        return;
    }
    m_opened = true;
    m_shell->orderIn();
    activateAndFocus();

    QPointer<Studio> weak(this);
    if (m_hotKeys) {
        m_hotKeys->setInvoke([weak] {
            if (weak) weak->toggle();
        });
    }
    // None of this shows in the island's first frame: it follows that frame instead of holding it back.
    m_shell->afterFirstFrame([weak] {
        if (weak) weak->startAttachedWork();
    });
}

void Studio::startAttachedWork() {
    if (m_attachedWorkStarted || m_ended) return;
    m_attachedWorkStarted = true;
    registerChord(m_chord);
    m_usb->startMonitoring();
    m_phone->listen();
    m_devBoost->refresh(false);
    // The first sweep needs the whole list; until the store has it, the sweep waits.
    if (m_shelf->isOpen()) startAutomaticCleanup();
}

void Studio::updateIslandGeometry(const IslandLayout& layout) {
    setIslandSize(layout.size);
    m_shell->setTarget(layout, m_shell->isBuilt() && m_shell->isVisible());
}

void Studio::willTerminate() {
    stopVoice();
    // Marks drawn and edits made a moment ago reach the disk too, and the thought's revision follows.
    SidecarWriter::shared().finish();
    landEditorSaves();
    m_shelf->flushPendingPersist();
    m_shelf->commitPendingTrash();
    // The last manifest write lands before the app goes.
    m_shelf->waitForWrites();
}

void Studio::quit() {
    QPointer<Studio> weak(this);
    auto finish = [weak] {
        if (!weak) return;
        weak->willTerminate();
        weak->m_ended = true;
        weak->m_usb->stopMonitoring();
        weak->m_phone->end();
        emit weak->terminateRequested();
    };
    if (!busy()) {
        finish();
        return;
    }
    // The question does not block the event loop: a second quit while it is up asks nothing more.
    if (m_askingToQuit) return;
    m_askingToQuit = true;
    m_alerts->ask(AlertRequest{QStringLiteral("Quit before this capture finishes?"),
                               QStringLiteral("Your current capture may be lost."),
                               {QStringLiteral("Keep Capturing"), QStringLiteral("Quit Glimmet")}},
                  [weak, finish](int button) {
                      if (weak) weak->m_askingToQuit = false;
                      if (button == 1) finish();
                  });
}

}  // namespace glimmet
