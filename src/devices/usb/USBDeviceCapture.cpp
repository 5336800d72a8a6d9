/*
 * Connects the list of attached screens to one capture session at a time and to the preview,
 * screenshots and recordings that use it. A change of devices, of selection or of the wish for a
 * preview leads through startPreview, which settles access, to beginCaptureSession, which creates
 * the CaptureWorker; stopSession undoes this. State is kept on the main thread, and results from
 * the worker's queues come back through m_gate. Two counters, m_firstFrameGeneration and
 * m_finishGeneration, let late callbacks notice that the work they belong to is over.
 * m_wantsPreview records what was asked for and outlives a session, so a later refresh can open a
 * new one.
 */
#include "devices/usb/USBDeviceCapture.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "devices/usb/MainThreadGate.h"
#include "devices/usb/SleepWatcher.h"
#include "devices/usb/USBErrors.h"
#include "devices/usb/V4L2ScreenDirectory.h"
#include "media/FrameConverter.h"
#include "platform/PreciseTimer.h"

#include <QProcess>
#include <QStandardPaths>

namespace glimmet {

// One suspended wait for the first frame, woken once.
struct USBDeviceCapture::Waiter {
    std::function<void()> resume;
    std::unique_ptr<QTimer> timeout;
};

namespace {

using LockedModelProvider = std::function<void(std::function<void(std::optional<QString>)>)>;

USBDeviceCapture::LockedModelLookup deviceToolLookup() {
    return [](const USBAppleDevice& screen, bool onlyScreen, const QList<PairedAppleDevice>& known, QObject* context,
              std::function<void(std::optional<QString>)> done) {
        DudodezevAzuze::lockedModel(screen.id, screen.name, onlyScreen, known, context, std::move(done));
    };
}

}  // namespace

// A null directory selects V4L2ScreenDirectory. knownPairedDevices starts as a function returning
// an empty list, so a session can begin before the owner supplies one.
USBDeviceCapture::USBDeviceCapture(std::unique_ptr<ScreenDirectory> directory, std::shared_ptr<ActiveWriters> writers,
                                   QObject* parent)
    : QObject(parent),
      m_directory(directory ? std::move(directory) : std::make_unique<V4L2ScreenDirectory>()),
      m_writers(std::move(writers)),
      m_gate(std::make_shared<MainThreadGate>(this)),
      m_lockedModelLookup(deviceToolLookup()) {
    knownPairedDevices = [] { return QList<PairedAppleDevice>(); };
}

USBDeviceCapture::~USBDeviceCapture() {
    // Nothing from the worker's threads reaches this object or its preview once the gate is shut.
    m_gate->close();
    // Completions still pending in the worker are dropped from here on, because post() does
    // nothing once the gate has no target. The worker is stopped here rather than through
    // stopSession(), which would notify the owner and wake waiters during destruction.
    m_directory->stopWatching();
    if (m_worker) m_worker->stop();
}

USBDeviceCapture::Instant USBDeviceCapture::continuousNow() { return DudodezevAzuze::bootClock(); }

// MARK: discovery and selection

void USBDeviceCapture::startMonitoring() {
    // The watch and the sleep signal are set up once; a repeated call only looks for devices
    // again.
    if (m_discoveryEnabled) {
        refreshDevices();
        return;
    }
    setDiscoveryEnabled(true);
    QPointer<USBDeviceCapture> self(this);
    m_directory->startWatching([self] {
        if (self) self->refreshDevices();
    });
    m_sleepWatcher = std::make_unique<SleepWatcher>();
    connect(m_sleepWatcher.get(), &SleepWatcher::willSleep, this, &USBDeviceCapture::systemWillSleep);
    refreshDevices();
}

void USBDeviceCapture::stopMonitoring() {
    m_directory->stopWatching();
    m_sleepWatcher.reset();
    setDiscoveryEnabled(false);
    stopSession();
}

void USBDeviceCapture::systemWillSleep() {
    // A running recording keeps its session. Otherwise the session ends but m_wantsPreview stays
    // as it was, so the next refreshDevices() that resolves a screen opens it again.
    if (!m_isRecording) stopSession();
}

void USBDeviceCapture::refreshDevices() {
    const QList<USBAppleDevice> found = m_directory->devices();
    // Compared before setDevices() overwrites the old list. The owner's onDevicesChanged() waits
    // until the end, when selection and session already match the new list.
    const bool changed = found != m_devices;
    setDevices(found);
    // A selection whose screen is gone is cleared first, so that resolvedDevice() below works from
    // the remaining screens only.
    if (m_selectedDeviceID && std::none_of(found.begin(), found.end(),
                                           [&](const USBAppleDevice& d) { return d.id == *m_selectedDeviceID; })) {
        setSelectedDeviceID(std::nullopt);
    }
    const auto resolved = resolvedDevice();
    if (!resolved) {
        // An active id that is unset also differs from the resolved one, so this branch covers
        // both a first session and a change of screen.
        stopSession();
    } else if (m_wantsPreview && m_activeDeviceID != resolved->id) {
        startPreview(resolved->id);
    }
    if (changed) onDevicesChanged();
}

// A single attached screen is the answer whatever the selection says. With two or more, only a
// selected id that is in the list counts; without one there is no answer, and refreshDevices()
// then ends the session.
std::optional<USBAppleDevice> USBDeviceCapture::resolvedDevice() const {
    if (m_devices.size() == 1) return m_devices.first();
    if (!m_selectedDeviceID) return std::nullopt;
    for (const USBAppleDevice& device : m_devices) {
        if (device.id == *m_selectedDeviceID) return device;
    }
    return std::nullopt;
}

bool USBDeviceCapture::needsDeviceChoice() const { return m_devices.size() > 1 && !resolvedDevice(); }

void USBDeviceCapture::selectDevice(const QString& id) {
    // An id that is not in the current list is ignored, so the selection never names a screen the
    // list lacks at this moment.
    if (std::none_of(m_devices.begin(), m_devices.end(), [&](const USBAppleDevice& d) { return d.id == id; })) return;
    setSelectedDeviceID(id);
    if (m_wantsPreview) startPreview(id);
    onDevicesChanged();
}

void USBDeviceCapture::openCameraPrivacySettings() {
    // Camera access on Linux is the device's permissions; GNOME's privacy panel is the closest place.
    const QString settings = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!settings.isEmpty()) QProcess::startDetached(settings, {QStringLiteral("privacy")});
}

// MARK: camera access and the capture session

void USBDeviceCapture::startPreview(const QString& id) {
    // Only the authorized case reaches beginCaptureSession() before this method returns. Callers
    // that need m_worker straight afterwards, such as startRecording(), must check it.
    switch (m_directory->access(id)) {
        case CameraAccess::restricted:
        case CameraAccess::denied:
            setPermissionDenied(true);
            setIsPreviewing(false);
            return;
        case CameraAccess::notDetermined: {
            QPointer<USBDeviceCapture> self(this);
            m_directory->requestAccess(id, [self, id](bool granted) {
                if (!self) return;
                self->setPermissionDenied(!granted);
                // The answer can come much later, when the preview is no longer wanted or another
                // screen is resolved, so both are checked again before a session begins.
                const auto resolved = self->resolvedDevice();
                if (granted && self->m_wantsPreview && resolved && resolved->id == id) self->beginCaptureSession(id);
            });
            return;
        }
        case CameraAccess::authorized:
            setPermissionDenied(false);
            beginCaptureSession(id);
            return;
    }
}

void USBDeviceCapture::setPreviewActive(bool active) {
    // Set before startMonitoring(), whose refreshDevices() reads it and may already open the
    // session. The check further down then finds that session and only enables its display.
    m_wantsPreview = active;
    if (active) {
        m_idleTeardown.reset();
        if (!m_discoveryEnabled) startMonitoring();
        const auto resolved = resolvedDevice();
        if (!resolved) return;
        if (m_activeDeviceID == resolved->id && m_worker) {
            m_worker->setDisplayEnabled(true);
            setIsPreviewing(true);
            // With a size known, frames have already arrived and the stream can be marked active.
            // Otherwise the preview is merely shown, and onStreamReady marks it later.
            if (auto size = m_worker->latestSize()) {
                m_preview.markDirectStreamActive(*size);
            } else {
                m_preview.setVisible(true);
            }
            return;
        }
        startPreview(resolved->id);
        return;
    }
    // A recording keeps its session and display until the owner asks again afterwards.
    if (m_isRecording) return;
    if (m_worker) m_worker->setDisplayEnabled(false);
    m_preview.setVisible(false);
    setIsPreviewing(false);
    scheduleIdleTeardown();
}

void USBDeviceCapture::beginCaptureSession(const QString& deviceID) {
    // A session for the same screen is reused, which keeps its frames and any recording. Going on
    // to stopSession() would end that recording as interrupted.
    if (m_activeDeviceID == deviceID && m_worker) {
        m_worker->setDisplayEnabled(true);
        setIsPreviewing(true);
        return;
    }
    stopSession();
    // Cleared after stopSession(), which may itself have set the error for an interrupted
    // recording.
    setError(std::nullopt);
    m_activeDeviceID = deviceID;

    // Frames reach the preview's sink from the capture queue, converted there to what the live
    // surface draws; the gate keeps them away from a preview that is gone.
    const std::shared_ptr<MainThreadGate> gate = m_gate;
    LiveSampleBufferSink* sink = &m_preview.sampleSink();
    // Held by shared_ptr so that each copy of `show` uses the same converter, one per session.
    auto converter = std::make_shared<media::FrameConverter>();
    auto show = [gate, sink, converter](const media::VideoFrame& frame) {
        auto image = converter->toImage(frame, QImage::Format_RGB32);
        if (!image) return;
        VideoSample sample{*image, frame.timeMicroseconds(), true};
        // The conversion is done before this, so the gate's lock is held only for the enqueue.
        // close() takes the same lock: the destructor waits for an enqueue in progress, and later
        // frames find the gate closed.
        gate->whileOpen([&] { sink->enqueue(sample); });
    };
    const ScreenDirectory* directory = m_directory.get();
    auto locate = [gate, directory](const QString& id) {
        std::optional<media::MediaSource> source;
        // The raw directory pointer is valid only while the gate is open, as the directory is
        // destroyed after the destructor closes it. The gate's mutex is not recursive, so source()
        // must not use the gate itself.
        gate->whileOpen([&] { source = directory->source(id); });
        return source;
    };
    auto worker = CaptureWorker::create(deviceID, locate, show, m_writers);
    // The callbacks below hold the worker weakly. A strong pointer stored in the worker's own
    // callbacks would keep it alive for good.
    std::weak_ptr<CaptureWorker> weakWorker = worker;
    worker->onStreamReady = [gate, weakWorker, this](QSize size) {
        gate->post([this, weakWorker, size] {
            auto worker = weakWorker.lock();
            // A message posted by an earlier worker can arrive after its session was replaced.
            // Comparing with m_worker keeps it from marking the new session as ready; onFailure
            // checks the same way before it ends a session.
            if (!worker || worker != m_worker) return;
            clearFirstFrameWatch();
            if (m_wantsPreview || m_isRecording) m_preview.markDirectStreamActive(size);
            resumeFirstFrameWaiters();
        });
    };
    worker->onFailure = [gate, weakWorker, this](QString message) {
        gate->post([this, weakWorker, message] {
            auto worker = weakWorker.lock();
            if (!worker || worker != m_worker) return;
            setError(message);
            stopSession();
        });
    };
    m_preview.snapshotCurrentFrame = [weakWorker]() -> std::optional<QImage> {
        auto worker = weakWorker.lock();
        if (!worker) return std::nullopt;
        QImage image = worker->latestImage();
        if (image.isNull()) return std::nullopt;
        return image;
    };
    m_preview.currentFrameTimeProvider = [weakWorker]() -> std::optional<double> {
        auto worker = weakWorker.lock();
        return worker ? worker->latestRecordingTime() : std::nullopt;
    };

    m_worker = worker;
    setIsPreviewing(true);
    m_preview.setVisible(true);
    worker->setDisplayEnabled(true);
    // Started last, since onStreamReady and onFailure must be in place before start(), and a
    // message from the worker counts only once m_worker holds it.
    worker->start();

    if (const auto resolved = resolvedDevice()) {
        // What the lock question needs is taken now, not when it is asked.
        const USBAppleDevice screen = *resolved;
        const bool onlyScreen = m_devices.size() == 1;
        const QList<PairedAppleDevice> known = knownPairedDevices ? knownPairedDevices() : QList<PairedAppleDevice>();
        LockedModelLookup lookup = m_lockedModelLookup;
        watchForFirstFrame(kFirstFrameCheck, [this, lookup, screen, onlyScreen, known](auto done) {
            if (!lookup) {
                done(std::nullopt);
                return;
            }
            lookup(screen, onlyScreen, known, this, std::move(done));
        });
    }
}

void USBDeviceCapture::stopSession() {
    m_idleTeardown.reset();
    // Both the flag and the counter change, so checks and retries already scheduled for this
    // session end when they run.
    m_firstFrameWatchActive = false;
    ++m_firstFrameGeneration;
    setPreviewDelay(std::nullopt);
    // Waiters wake while the worker, if there is one, is still set. A waiting screenshot therefore
    // still goes to capturePNG() and completes with that result.
    resumeFirstFrameWaiters();
    // A movie still being finished counts as interrupted too. The flags and the error are set
    // before onRecordingInterrupted(), so the owner's handler sees the final state.
    if (m_isRecording || m_isFinishing) {
        setIsRecording(false);
        setIsFinishing(false);
        setStartedAt(std::nullopt);
        setError(usb::kDisconnectedWhileRecording);
        onRecordingInterrupted();
    }
    m_preview.snapshotCurrentFrame = nullptr;
    m_preview.currentFrameTimeProvider = nullptr;
    if (m_worker) {
        m_worker->stop();
        m_worker.reset();
    }
    m_activeDeviceID.reset();
    setIsPreviewing(false);
    m_preview.reset();
}

void USBDeviceCapture::scheduleIdleTeardown() {
    if (!m_worker) return;
    m_idleTeardown = makePreciseTimer();
    connect(m_idleTeardown.get(), &QTimer::timeout, this, [this] {
        // Asked again when the timer fires, because a recording or screenshot may have begun since
        // it was started.
        if (!m_wantsPreview && !m_isRecording && !m_isFinishing && !m_isCapturingScreenshot) stopSession();
    });
    m_idleTeardown->start(kIdleTeardown);
}

// MARK: the first-frame watch

bool USBDeviceCapture::hasFirstFrame() const { return !m_preview.frame().isNull() || m_preview.hasDirectStream(); }

// Suppose the counter is 4. A new session's stopSession() makes it 5 and its watch takes 6; the
// first frame's clearFirstFrameWatch() makes it 7. A step that still holds 6 then sees the
// difference and ends.
bool USBDeviceCapture::firstFrameWatchShouldEnd(quint64 generation) const {
    return generation != m_firstFrameGeneration || hasFirstFrame();
}

void USBDeviceCapture::watchForFirstFrame(std::chrono::milliseconds delay, LockedModelProvider lockedModel) {
    const quint64 generation = ++m_firstFrameGeneration;
    m_firstFrameWatchActive = true;
    runPreciselyAfter(delay, this, [this, generation, lockedModel = std::move(lockedModel)] {
        firstFrameCheck(generation, lockedModel);
    });
}

void USBDeviceCapture::firstFrameCheck(quint64 generation, LockedModelProvider lockedModel) {
    if (firstFrameWatchShouldEnd(generation)) return;
    // The delay is first reported as plain waiting and becomes locked only if the lookup returns a
    // model. Retries are scheduled from the lookup's callback, so they start only after it has
    // answered.
    setPreviewDelay(PreviewDelay::waiting());
    QPointer<USBDeviceCapture> self(this);
    lockedModel([self, generation](std::optional<QString> model) {
        if (!self || self->firstFrameWatchShouldEnd(generation)) return;
        if (model) self->setPreviewDelay(PreviewDelay::locked(*model));
        runPreciselyAfter(kRetryInterval, self, [self, generation] {
            if (self) self->firstFrameRetry(generation);
        });
    });
}

void USBDeviceCapture::firstFrameRetry(quint64 generation) {
    // Each round schedules the next, until the generation changes, a frame is there or the worker
    // is gone. While a recording or screenshot is under way the restart is skipped, but the rounds
    // go on.
    if (firstFrameWatchShouldEnd(generation) || !m_worker) return;
    if (!m_isRecording && !m_isFinishing && !m_isCapturingScreenshot) m_worker->retryIfEmpty();
    runPreciselyAfter(kRetryInterval, this, [this, generation] { firstFrameRetry(generation); });
}

void USBDeviceCapture::clearFirstFrameWatch() {
    if (!m_firstFrameWatchActive) return;
    m_firstFrameWatchActive = false;
    ++m_firstFrameGeneration;
    setPreviewDelay(std::nullopt);
}

// Calls `resume` at once if a frame is already there, otherwise later: on the first frame, on a
// time-out or when the session stops. Being resumed is thus no proof of a frame, and `resume` has
// to check for itself.
void USBDeviceCapture::waitForFirstFrame(std::chrono::milliseconds timeout, std::function<void()> resume) {
    if (hasFirstFrame() || (m_worker && m_worker->latestSize())) {
        resume();
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->resume = std::move(resume);
    waiter->timeout = makePreciseTimer();
    // The time-out wakes every waiter, as the first frame would.
    connect(waiter->timeout.get(), &QTimer::timeout, this, [this] { resumeFirstFrameWaiters(); });
    waiter->timeout->start(timeout);
    m_firstFrameWaiters.append(waiter);
}

void USBDeviceCapture::resumeFirstFrameWaiters() {
    // The list is emptied before anything runs, so a waiter added by one of these calls stays for
    // the next round. Emptying waiter->resume as well makes sure that it runs once.
    const auto waiters = std::exchange(m_firstFrameWaiters, {});
    for (const auto& waiter : waiters) {
        waiter->timeout.reset();
        if (auto resume = std::exchange(waiter->resume, nullptr)) resume();
    }
}

// MARK: screenshots and recordings

bool USBDeviceCapture::sessionReadyFor(const QString& id) const { return m_worker && m_activeDeviceID == id; }

void USBDeviceCapture::captureScreenshot(const QString& path, Completion done) {
    const auto resolved = resolvedDevice();
    if (!resolved) {
        done(usb::noDeviceSelected());
        return;
    }
    // Set before any waiting, as it keeps the idle teardown and the first-frame retries from
    // ending or restarting the capture meanwhile.
    setIsCapturingScreenshot(true);
    QPointer<USBDeviceCapture> self(this);
    auto finish = [self, done](Result<QString> result) {
        // If this object is gone, `done` is not called. Otherwise the flag is cleared first, so
        // `done` may start another screenshot.
        if (!self) return;
        self->setIsCapturingScreenshot(false);
        done(std::move(result));
    };
    auto capture = [self, path, finish] {
        if (!self) return;
        if (!self->m_worker) {
            finish(usb::screenshotStreamInactive(self->m_permissionDenied));
            return;
        }
        const std::shared_ptr<MainThreadGate> gate = self->m_gate;
        self->m_worker->capturePNG(
            path, [gate, finish](Result<QString> result) { gate->post([finish, result] { finish(result); }); });
    };
    if (!sessionReadyFor(resolved->id)) {
        // The wish is set first because an access answer that comes later is acted on only while a
        // preview is wanted. The wait must follow startPreview(): a new session begins with
        // stopSession(), which would wake a waiter already in the list.
        m_wantsPreview = true;
        startPreview(resolved->id);
        waitForFirstFrame(kScreenshotWait, capture);
    } else if (!m_worker->latestSize()) {
        waitForFirstFrame(kScreenshotWait, capture);
    } else {
        capture();
    }
}

Result<void> USBDeviceCapture::startRecording(const QString& path) {
    const auto resolved = resolvedDevice();
    if (!resolved) return usb::noDeviceSelected();
    if (!sessionReadyFor(resolved->id)) {
        m_wantsPreview = true;
        startPreview(resolved->id);
    }
    if (!m_worker) return usb::recordingStreamInactive(m_permissionDenied);
    // If arming fails, for instance because the folder can't be created, the error is returned
    // before any recording state changes.
    if (auto armed = m_worker->startRecording(path); !armed) return armed;
    setIsRecording(true);
    setStartedAt(continuousNow());
    setError(std::nullopt);
    return {};
}

void USBDeviceCapture::stopRecording(Completion done) {
    if (!m_isRecording || !m_worker) {
        done(usb::noRecordingInProgress());
        return;
    }
    setIsRecording(false);
    setStartedAt(std::nullopt);
    // From here until the result arrives the movie counts as finishing, which holds off the idle
    // teardown and makes stopSession() report an interruption.
    setIsFinishing(true);
    const quint64 generation = ++m_finishGeneration;
    const std::shared_ptr<MainThreadGate> gate = m_gate;
    m_worker->stopRecording([gate, this, generation, done](Result<QString> result) {
        gate->post([this, generation, done, result] {
            // A cancel or an interruption since has already cleared the flag for this recording.
            if (generation == m_finishGeneration) setIsFinishing(false);
            done(result);
        });
    });
}

void USBDeviceCapture::cancelRecording() {
    // Also accepts a movie that stopRecording() is still finishing. Raising the counter detaches
    // that stop's result from the flag.
    if (!m_isRecording && !m_isFinishing) return;
    setIsRecording(false);
    setIsFinishing(false);
    setStartedAt(std::nullopt);
    ++m_finishGeneration;
    if (m_worker) m_worker->cancelRecording();
}

// MARK: setters that notify only on change

void USBDeviceCapture::setError(const std::optional<QString>& error) {
    // In each of these setters the member changes before the signal goes out. A slot that reads it
    // sees the new value, and one that sets the same value again returns here without a second
    // signal.
    if (m_error == error) return;
    m_error = error;
    emit errorChanged();
}

void USBDeviceCapture::setDevices(const QList<USBAppleDevice>& value) {
    if (m_devices == value) return;
    m_devices = value;
    emit devicesChanged();
}

void USBDeviceCapture::setSelectedDeviceID(const std::optional<QString>& value) {
    if (m_selectedDeviceID == value) return;
    m_selectedDeviceID = value;
    emit selectedDeviceIDChanged();
}

void USBDeviceCapture::setPermissionDenied(bool value) {
    if (m_permissionDenied == value) return;
    m_permissionDenied = value;
    emit permissionDeniedChanged();
}

void USBDeviceCapture::setIsPreviewing(bool value) {
    if (m_isPreviewing == value) return;
    m_isPreviewing = value;
    emit isPreviewingChanged();
}

void USBDeviceCapture::setIsRecording(bool value) {
    if (m_isRecording == value) return;
    m_isRecording = value;
    emit isRecordingChanged();
}

void USBDeviceCapture::setIsFinishing(bool value) {
    if (m_isFinishing == value) return;
    m_isFinishing = value;
    emit isFinishingChanged();
}

void USBDeviceCapture::setIsCapturingScreenshot(bool value) {
    if (m_isCapturingScreenshot == value) return;
    m_isCapturingScreenshot = value;
    emit isCapturingScreenshotChanged();
}

void USBDeviceCapture::setStartedAt(const std::optional<Instant>& value) {
    if (m_startedAt == value) return;
    m_startedAt = value;
    emit startedAtChanged();
}

void USBDeviceCapture::setPreviewDelay(const std::optional<PreviewDelay>& value) {
    if (m_previewDelay == value) return;
    m_previewDelay = value;
    emit previewDelayChanged();
}

void USBDeviceCapture::setDiscoveryEnabled(bool value) {
    if (m_discoveryEnabled == value) return;
    m_discoveryEnabled = value;
    emit discoveryEnabledChanged();
}

}  // namespace glimmet
