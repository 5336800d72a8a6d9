/*
 * Takes a screenshot or movie from a USB device, the device tool or the wireless phone, and files
 * the result in the shelf. capture picks the source; its path then resets the panel, notes the
 * target thought in m_addTo and asks the source for a file. Finished files come back later through
 * a callback or phoneCaptured and end in accept. A cancel sets m_discardPendingCapture, so a file
 * that arrives afterwards is deleted instead of filed. phoneChanged and usbDevicesChanged follow
 * the sources as they come, go and change phase.
 */
#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/IslandShell.h"
#include "platform/Uuid.h"
#include "sharing/ShareShelf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace glimmet {

namespace {

void removeQuietly(const QString& file) { QFile::remove(file); }

}  // namespace

// The order of the tests ranks the sources. With two USB devices, none resolved and no ready
// phone, the chooser opens; with a ready phone both choosers are skipped. USB is then taken if it
// is the source in use, next a device selected in the tool, and the phone gets what is left.
void Studio::capture(bool movie) {
    const SourceState s = sourceState();
    if (captureBusy(s) || isNarrating()) return;
    if (glimmet::usingUSB(s) && m_usb->hasPreviewDelay()) return;
    // A discard left over from an earlier cancel would otherwise delete the file of this new
    // capture. It is cleared only after the guards, so a press refused because a capture is still
    // running leaves that capture's discard in force.
    m_discardPendingCapture = false;
    if (!glimmet::canCapture(s)) {
        if (m_page == Page::editor) {
            setInfo(kNothingConnected);
        } else {
            home();
            show();
        }
        return;
    }
    const bool phoneReady = s.phase == WirelessPhase::ready;
    if (!phoneReady && s.usbDevices.size() >= 2 && !s.resolvedDevice) return openDeviceChooser(movie);
    if (glimmet::usingUSB(s)) return captureFromUSB(movie);
    if (!phoneReady && m_devBoost->needsDeviceChoice()) return openDeviceChooser(movie);
    if (!phoneReady && m_devBoost->selectedDevice()) {
        // The device tool path yields only a still, so a movie request launches the companion
        // instead.
        if (movie) return launchCompanionFromMac(false);
        return captureFromDeviceTool();
    }
    captureFromCompanion(movie);
}

void Studio::openDeviceChooser(bool movie) {
    setShortcuts(false);
    // The optional carries two facts: having a value means the chooser is open, and the value says
    // whether a movie or a still was asked for. A stored false is therefore still an open chooser.
    setChoosingDeviceForMovie(movie);
    show();
}

void Studio::resetForCapture() {
    setShortcuts(false);
    setChoosingDeviceForMovie(std::nullopt);
    setInfo({});
    setWriting(false);
    if (m_page == Page::pill) setPage(Page::home);
}

void Studio::prepareCapture() {
    cancelMemoPlayback();
    stopVoice();
    const auto thought = openThought();
    // The target is fixed when the capture starts, so the result joins this thought even if
    // another is opened before the file arrives. A null id means none was open, and accept then
    // chooses on arrival.
    m_addTo = thought ? thought->id : QUuid();
    if (m_editor) m_editor->pause();
    show();
}

QString Studio::newCaptureFile(const QString& extension) const {
    return m_shelf->root() + u'/' + uuidText(QUuid::createUuid()) + extension;
}

// A movie start reports its outcome at once, while the finished movie arrives through
// stopUSBRecording. A screenshot answers only in its callback.
void Studio::captureFromUSB(bool movie) {
    resetForCapture();
    prepareCapture();
    updatePreview();
    const QString file = newCaptureFile(movie ? QStringLiteral(".mp4") : QStringLiteral(".png"));
    if (movie) {
        const Result<void> started = m_usb->startRecording(file);
        if (started.ok()) {
            if (const auto start = m_usb->startedAt()) {
                // The closure holds the bare clock pointer rather than the studio, so the clock
                // has to outlive the live take.
                Clock* clock = m_clock.get();
                setLiveTake(m_editing->makeLiveTake(file, *start, [clock] { return clock->now(); }));
            }
        } else {
            m_addTo = {};
            setInfo(started.failure().message);
        }
        updatePreview();
        return;
    }
    // The callback may run after the studio is destroyed; the QPointer is null by then and the
    // result is ignored.
    QPointer<Studio> weak(this);
    m_usb->captureScreenshot(file, [weak](Result<QString> result) {
        if (!weak) return;
        if (result.ok()) {
            // Read only now: the capture may have been cancelled while it ran.
            if (weak->m_discardPendingCapture) {
                removeQuietly(result.value());
            } else {
                weak->accept(result.value());
            }
            return;
        }
        weak->m_addTo = {};
        weak->setInfo(result.failure().message);
        weak->updatePreview();
    });
}

void Studio::captureFromDeviceTool() {
    resetForCapture();
    prepareCapture();
    const QString file = newCaptureFile(QStringLiteral(".png"));
    const QString name = m_devBoost->selectedDevice() ? m_devBoost->selectedDevice()->name : QString();
    // Used both directly and from the late callback, so it takes the studio as an argument instead
    // of capturing this. The name is copied beforehand, which keeps the message on the device that
    // was asked even if the selection changes meanwhile.
    auto failed = [name](Studio* studio, const QString& description) {
        studio->m_addTo = {};
        studio->setInfo(QStringLiteral("Couldn’t capture ") + name + QStringLiteral(": ") + description);
    };
    // Only a folder made here gets owner-only access; an existing one keeps what the user gave it.
    const QString folder = m_shelf->root();
    // Has to be read before mkpath, which also succeeds for an existing folder and so can't tell
    // the two cases apart.
    const bool existed = QFileInfo(folder).isDir();
    if (!QDir().mkpath(folder) ||
        (!existed &&
         !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))) {
        failed(this, QStringLiteral("The Captures folder couldn’t be created."));
        return;
    }
    QPointer<Studio> weak(this);
    m_devBoost->captureScreenshot(std::nullopt, file, [weak, failed](Result<QString> result) {
        if (!weak) return;
        if (!result.ok()) return failed(weak, result.failure().message);
        if (weak->m_discardPendingCapture) {
            removeQuietly(result.value());
        } else {
            weak->accept(result.value());
        }
    });
}

void Studio::captureFromCompanion(bool movie) {
    resetForCapture();
    prepareCapture();
    // Set before the request so that a phase change reported during the call already counts as
    // belonging to it.
    m_awaitingPhone = true;
    if (movie) {
        m_phone->record();
    } else {
        m_phone->screenshot();
    }
    // A phase that is still ready after the request means nothing was started, so the wait ends
    // here and the phone's own message is shown.
    if (m_phone->phase() == WirelessPhase::ready) {
        m_awaitingPhone = false;
        setInfo(m_phone->message());
    }
    updatePreview();
}

// The live take stays in place until the callback runs, because its path is what shows that the
// movie is still wanted.
void Studio::stopUSBRecording() {
    if (!m_usb->isRecording()) return;
    QPointer<Studio> weak(this);
    m_usb->stopRecording([weak](Result<QString> result) {
        if (!weak) return;
        if (result.ok()) {
            if (weak->m_liveTake && weak->m_liveTake->movie() == result.value()) {
                weak->accept(result.value());
            } else {
                // The take was dropped meanwhile: the recording is no longer wanted.
                removeQuietly(result.value());
            }
            return;
        }
        if (weak->m_liveTake) weak->m_liveTake->cancel();
        weak->setLiveTake(nullptr);
        weak->m_addTo = {};
        weak->setInfo(result.failure().message);
        weak->updatePreview();
    });
}

void Studio::cancelAndHide() {
    m_addTo = {};
    // Raised before anything is stopped, so a completion that runs during the calls below already
    // sees the cancel.
    m_discardPendingCapture = true;
    discardLiveTake();
    cancelVoice();
    cancelMemoPlayback();
    if (m_editor) m_editor->pause();
    if (m_usb->isRecording() || m_usb->isFinishing()) m_usb->cancelRecording();
    const WirelessPhase phase = m_phone->phase();
    if (phase == WirelessPhase::starting || phase == WirelessPhase::recording || phase == WirelessPhase::receiving) {
        m_awaitingPhone = false;
        // Only a running recording needs the stop request. In the starting phase there is nothing
        // to stop yet; the discard flag stays up and phoneChanged ends the recording once it
        // begins.
        if (phase == WirelessPhase::recording) m_phone->record();
    }
    hideCompletely(true, true);
}

void Studio::discardLiveTake() {
    if (m_liveTake) m_liveTake->cancel();
    setLiveTake(nullptr);
}

// Every wanted capture ends here. The target is the thought noted at the start, else the one open
// now, else the draft; if all are null the shelf gets no target. For a live take, the take is
// saved before it is released, and a failed save only adds a warning: the movie is filed all the
// same.
void Studio::accept(const QString& file) {
    QString warning;
    if (m_liveTake && m_liveTake->movie() == file) {
        if (!m_liveTake->save().ok()) warning = kTakeNotSaved;
        setLiveTake(nullptr);
    }
    QUuid target = m_addTo;
    if (target.isNull()) {
        const auto thought = openThought();
        target = thought ? thought->id : draftID();
    }
    const QUuid id =
        m_shelf->add(file, target.isNull() ? std::nullopt : std::optional<QUuid>(target), ThoughtBucket::draft);
    m_addTo = {};
    setOpenThoughtID(id);
    // When the shelf reports an issue, the shelf page is shown in place of the new capture, and
    // the take warning is not shown.
    if (!m_shelf->issue().isEmpty()) {
        // A read-only store keeps the capture only in memory: remember the file so the next launch files it.
        const bool unfiled = m_shelf->readOnly();
        if (unfiled) rememberUnfiled(file);
        browse(Page::shelf);
        if (unfiled) setInfo(kUnfiledCapture);
        return;
    }
    open(id, true, 0);
    if (!warning.isEmpty()) setInfo(warning);
    // If the studio was hidden while the capture ran, the result is filed and opened without
    // bringing the window forward.
    if (!m_hiddenDuringCapture) show();
}

// A pairing request may reveal the code by itself only on an otherwise quiet home page while the
// phone is listening. m_automaticCode marks a code revealed this way, and only a marked code is
// hidden again when the request ends without a connection.
void Studio::phonePairingRequest(bool showCode) {
    if (showCode) {
        if (m_page != Page::home || m_revealCode || busy() || isNarrating() || m_writing || m_shortcuts ||
            m_choosingDeviceForMovie || m_showImport || m_pendingDismissReset || m_shell->hasAttachedSheet() ||
            m_phone->phase() != WirelessPhase::listening)
            return;
        m_automaticCode = true;
        setRevealCode(true);
        return;
    }
    if (m_automaticCode && m_phone->phase() != WirelessPhase::connected) setRevealCode(false);
}

void Studio::phoneCaptured(const QString& file) {
    m_awaitingPhone = false;
    if (m_discardPendingCapture) {
        // The flag is used up by the one file it was meant for, so the next capture is kept.
        m_discardPendingCapture = false;
        m_addTo = {};
        removeQuietly(file);
        return;
    }
    accept(file);
}

void Studio::phoneChanged() {
    const WirelessPhase phase = m_phone->phase();
    const bool fallenBack = phase == WirelessPhase::idle || phase == WirelessPhase::ready;
    if (phase == WirelessPhase::idle && m_automaticCode) setRevealCode(false);
    // Acts only on the change to live, by comparing with the value from the previous report.
    // m_wasCompanionLive must therefore be updated after this test, or every ready report would
    // close the code and reset the USB preference.
    if (phase == WirelessPhase::ready && !m_wasCompanionLive) {
        m_preferUSBOverCompanion = false;
        setRevealCode(false);
    }
    m_wasCompanionLive = companionLive();
    if (!m_wasCompanionLive) m_preferUSBOverCompanion = false;

    // The cancel came before the recording had begun, so it is stopped as soon as it is seen
    // running.
    if (phase == WirelessPhase::recording && m_discardPendingCapture) {
        m_phone->record();
    } else if (phase == WirelessPhase::recording && m_phone->recording() && m_phone->startedAt()) {
        // Later reports of the same recording keep the take and the marks drawn on it so far.
        if (!m_liveTake || m_liveTake->movie() != *m_phone->recording()) {
            Clock* clock = m_clock.get();
            setLiveTake(m_editing->makeLiveTake(*m_phone->recording(), *m_phone->startedAt(),
                                                [clock] { return clock->now(); }));
        }
    } else if (m_phone->finishingClip() && m_liveTake) {
        m_liveTake->finish();
    }

    // Back at idle or ready after a cancel, the phone is done with the unwanted capture, so both
    // flags are cleared without a message.
    if (m_discardPendingCapture && fallenBack) {
        m_discardPendingCapture = false;
        m_awaitingPhone = false;
    } else {
        // phoneCaptured clears m_awaitingPhone first, so reaching this with the flag still set
        // means the phone gave up without delivering a file.
        if (m_awaitingPhone && fallenBack) {
            discardLiveTake();
            m_awaitingPhone = false;
            setInfo(m_phone->message());
            if (!m_hiddenDuringCapture) show();
        }
        if (phase == WirelessPhase::idle) {
            // A pill with no saved capture has nothing left to show once the source is gone.
            if (m_page == Page::pill && m_savedID.isNull()) {
                hideCompletely(true, true);
            } else if (m_page == Page::home && m_shell->isVisible()) {
                m_phone->listen();
            }
        }
    }
    emit sourcesChanged();
    updatePreview();
}

void Studio::usbDevicesChanged() {
    // With the last USB device gone, a preference for USB over the companion no longer has a
    // subject.
    if (m_usb->devices().isEmpty()) {
        m_preferUSBOverCompanion = false;
        if (m_page == Page::pill && m_savedID.isNull()) hideCompletely(true, true);
    }
    emit sourcesChanged();
    updatePreview();
}

}  // namespace glimmet
