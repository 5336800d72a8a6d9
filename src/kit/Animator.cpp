/*
 * Drives moving values and tickers from one frame clock. Scheduling a value or adding a ticker
 * starts the clock; each frame steps the values, then calls the tickers, drops what has finished
 * or been destroyed, and stops the clock once nothing is left. The lists hold guarded pointers, so
 * an entry whose object is gone reads as null and does not keep the clock running.
 */
#include "kit/Animator.h"

#include "kit/AnimatedValue.h"
#include "kit/MotionSettings.h"
#include "kit/TimerFrameClock.h"

namespace glimmet {

namespace {
QPointer<Animator>& installedShared() {
    static QPointer<Animator> animator;
    return animator;
}
}  // namespace

Animator::Animator(FrameClock* clock, bool reduceMotion, QObject* parent)
    : QObject(parent), m_clock(clock), m_reduceMotion(reduceMotion) {
    // Parenting hands the clock to this object, which deletes it along with its other children.
    m_clock->setParent(this);
    connect(m_clock, &FrameClock::frame, this, &Animator::onFrame);
}

Animator::~Animator() { m_clock->stop(); }

Animator* Animator::shared() {
    // An installed animator that has been destroyed reads as null here, so callers return to the
    // fallback.
    if (Animator* installed = installedShared()) return installed;
    // Created on first need and then kept; the desktop's motion setting is read only at that
    // moment.
    static Animator* fallback = new Animator(new TimerFrameClock, MotionSettings::reduceMotion());
    return fallback;
}

Animator* Animator::setShared(Animator* animator) {
    // Taken through `shared()`, so the result is the fallback, not null, when none was installed.
    Animator* previous = shared();
    installedShared() = animator;
    return previous;
}

int Animator::addTicker(QObject* owner, std::function<void(double)> onFrame) {
    const int id = m_nextTickerId++;
    m_tickers.append({id, owner, std::move(onFrame)});
    updateClock();
    return id;
}

void Animator::removeTicker(int id) {
    m_tickers.removeIf([id](const Ticker& t) { return t.id == id; });
    updateClock();
}

void Animator::schedule(AnimatedValue* value) {
    // Listed once only, since a retargeted value is scheduled again and a second entry would step
    // it twice per frame.
    if (!m_moving.contains(value)) m_moving.append(value);
    updateClock();
}

void Animator::onFrame() {
    // One time for the whole frame keeps values and tickers in step with each other.
    const double now = m_clock->now();
    // Steps may start or stop other values; work on a copy and keep the ones still moving.
    const auto moving = m_moving;
    for (const auto& value : moving) {
        if (value && !value->step(now)) m_moving.removeAll(value);
    }
    m_moving.removeAll(nullptr);
    // Tickers of destroyed owners go before the calls and before the idle check, which would
    // otherwise count them as work.
    m_tickers.removeIf([](const Ticker& t) { return !t.owner; });
    const auto tickers = m_tickers;
    for (const auto& ticker : tickers) {
        if (ticker.owner) ticker.onFrame(now);
    }
    updateClock();
}

void Animator::updateClock() {
    m_moving.removeAll(nullptr);
    if (isIdle())
        m_clock->stop();
    else
        m_clock->start();
}

}  // namespace glimmet
