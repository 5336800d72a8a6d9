#pragma once

#include "kit/FrameClock.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace glimmet {

class AnimatedValue;

// Steps every moving `AnimatedValue` once per frame of its clock, and keeps the clock beating only while
// something moves or a ticker (a spinner) asks for frames. With reduce motion every change lands at once.
class Animator : public QObject {
    Q_OBJECT
public:
    // Takes ownership of `clock`.
    Animator(FrameClock* clock, bool reduceMotion, QObject* parent = nullptr);
    ~Animator() override;

    // The process-wide animator the kit's controls use unless given another: a 60 Hz frame clock and the
    // desktop's reduce-motion setting. Tests and offscreen renders install their own with `setShared`.
    static Animator* shared();
    // Makes `animator` the shared one (nullptr returns to the default) and gives back the previous one.
    static Animator* setShared(Animator* animator);

    FrameClock* clock() const { return m_clock; }
    double now() const { return m_clock->now(); }
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on) { m_reduceMotion = on; }

    // Frames for something that moves without a target (a spinner). Returns an id for `removeTicker`.
    int addTicker(QObject* owner, std::function<void(double now)> onFrame);
    void removeTicker(int id);

    bool isIdle() const { return m_moving.isEmpty() && m_tickers.isEmpty(); }

private:
    friend class AnimatedValue;
    void schedule(AnimatedValue* value);
    void onFrame();
    void updateClock();

    struct Ticker {
        int id;
        QPointer<QObject> owner;
        std::function<void(double)> onFrame;
    };

    FrameClock* m_clock;
    bool m_reduceMotion;
    QList<QPointer<AnimatedValue>> m_moving;
    QList<Ticker> m_tickers;
    int m_nextTickerId = 1;
};

}  // namespace glimmet
