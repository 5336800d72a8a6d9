/*
 * Takes a voice recording from request to finished file. startVoice() creates the microphone
 * capture as m_request, its started event moves it to m_recorder, and stopVoice() or cancelVoice()
 * ends it. Events carry the number of the take they were made for, so a late one from an earlier
 * take is ignored.
 */
#include "editing/ClipRecording.h"

#include "media/MicrophoneCapture.h"
#include "store/CaptureNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cmath>

namespace glimmet {

namespace {

constexpr int kMeterMilliseconds = 75;
constexpr qint64 kWavHeaderBytes = 44;

}  // namespace

// The path is chosen once, beside the capture. It stays empty when no take name is possible, which
// is what startVoice() tests.
ClipRecording::ClipRecording(const QString& base, QObject* parent) : QObject(parent) {
    const QFileInfo info(base);
    // A capture whose take name would not be a bare name of its own records nothing.
    if (const auto take = captureNames::voiceTakeName(info.fileName(), QUuid::createUuid()))
        m_destination = info.dir().filePath(*take);
    m_meter.setInterval(kMeterMilliseconds);
    m_meter.setTimerType(Qt::PreciseTimer);
    connect(&m_meter, &QTimer::timeout, this, &ClipRecording::meter);
}

ClipRecording::~ClipRecording() {
    // A take still starting leaves no file behind; a running one keeps what it recorded.
    if (m_request) m_request->discard();
}

// Turns a mean square into a meter level by way of decibels: -50 dB and below give 0, -6 dB and
// above give 1. A mean square of 0.001 is -30 dB, so the level is 20 / 44, about 0.45. The negated
// test also sends NaN to 0.
float ClipRecording::levelFor(double meanSquare) {
    if (!(meanSquare > 0)) return 0;
    const double power = 10 * std::log10(meanSquare);
    return static_cast<float>(std::clamp((power + 50) / 44, 0.0, 1.0));
}

void ClipRecording::startVoice() {
    if (isActive()) return;
    if (m_destination.isEmpty()) {
        setIssue(kNotStartedText);
        return;
    }
    setIssue({});
    const quint64 take = ++m_take;
    media::MicrophoneCapture::Events events;
    events.started = [this, take] { started(take); };
    events.failed = [this, take](media::MicrophoneFailure failure) {
        switch (failure) {
            case media::MicrophoneFailure::denied: failed(take, kDeniedText); return;
            case media::MicrophoneFailure::unavailable: failed(take, kUnavailableText); return;
            case media::MicrophoneFailure::notStarted: failed(take, kNotStartedText); return;
        }
    };
    events.interrupted = [this, take] { interrupted(take); };
    m_request = std::make_unique<media::MicrophoneCapture>(m_destination, this, std::move(events));
    emit activeChanged();
}

void ClipRecording::started(quint64 take) {
    if (take != m_take || !m_request) return;
    // The move empties m_request, so from here failed() ignores this take and interrupted() heeds
    // it.
    m_recorder = std::move(m_request);
    emit activeChanged();
    // Shows a first level at once instead of after the timer's first interval.
    meter();
    m_meter.start();
    onStart();
}

void ClipRecording::failed(quint64 take, const QString& text) {
    if (take != m_take || !m_request) return;
    m_request.reset();
    setIssue(text);
    emit activeChanged();
}

void ClipRecording::interrupted(quint64 take) {
    if (take != m_take || !m_recorder) return;
    // Set before stopping, so it stays when the take is kept; a take with nothing usable replaces
    // it with kNothingCapturedText.
    setIssue(kInterruptedText);
    stopVoice();
}

void ClipRecording::meter() {
    if (!m_recorder) return;
    setLevel(levelFor(m_recorder->takeMeanSquare().value_or(0)));
}

bool ClipRecording::endPending() {
    // Read before the request is dropped, so callers know whether there is a change to announce.
    // The recorder is left to them, since stopping keeps its file and cancelling removes it.
    const bool wasActive = isActive();
    if (m_request) {
        m_request->discard();
        m_request.reset();
    }
    m_meter.stop();
    setLevel(0);
    return wasActive;
}

void ClipRecording::stopVoice() {
    const bool wasActive = endPending();
    // A take that had not started yet ends here without a call to onStop.
    if (!m_recorder) {
        if (wasActive) emit activeChanged();
        return;
    }
    const qint64 frames = m_recorder->stop();
    m_recorder.reset();
    emit activeChanged();
    // The file's header is kept true as it records; it must still be there and hold the frames.
    const QFileInfo file(m_destination);
    // Each frame takes 2 bytes after the 44-byte header, so 48000 frames need at least 96044
    // bytes. A shorter or missing file is reported as nothing captured.
    if (frames > 0 && file.isFile() && file.size() >= kWavHeaderBytes + 2 * frames) {
        onStop(m_destination, static_cast<double>(frames) / media::MicrophoneCapture::kSampleRate);
        return;
    }
    setIssue(kNothingCapturedText);
    onStop(std::nullopt, 0);
}

void ClipRecording::cancelVoice() {
    const bool wasActive = endPending();
    setIssue({});
    if (m_recorder) {
        m_recorder->stop();
        m_recorder.reset();
        // Removed only after the recorder has stopped and been destroyed, so nothing is still
        // writing to it.
        QFile::remove(m_destination);
    }
    if (wasActive) emit activeChanged();
    // Called even when no take was active, so onStop must accept a cancel without a matching
    // onStart.
    onStop(std::nullopt, 0);
}

void ClipRecording::setLevel(float level) {
    // Repeated equal readings, such as silence at 0, emit nothing.
    if (level == m_level) return;
    m_level = level;
    emit levelChanged();
}

void ClipRecording::setIssue(const QString& issue) {
    if (issue == m_issue) return;
    m_issue = issue;
    emit issueChanged();
}

}  // namespace glimmet
