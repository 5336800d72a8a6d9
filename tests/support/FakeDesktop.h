/*
 * Stands in for the window, screens, pasteboard, running apps, alerts, clock and motion setting
 * with plain public state. A test sets fields to choose what the controller will be told, then
 * reads counters and lists to see what it did. Callbacks either run inside the call or wait in a
 * field until the test runs them, which lets a test act in between. Time moves only through the
 * clock's advance(), which also runs the delayed calls that have come due.
 */
#pragma once

#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/IslandShell.h"
#include "platform/Motion.h"
#include "platform/Pasteboard.h"
#include "platform/RunningApps.h"
#include "platform/Screens.h"

#include <QList>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

// Fakes of the desktop seams, so the controller runs headless in tests.

class FakeIslandShell : public glimmet::IslandShell {
public:
    void build() override { built = true; }
    bool isBuilt() const override { return built; }
    bool isVisible() const override { return visible; }
    bool isKey() const override { return key; }
    void makeKey() override {
        key = true;
        ++makeKeyCalls;
    }
    void focusContent() override { ++focusContentCalls; }
    bool hasAttachedSheet() const override { return sheet; }
    bool anotherWindowIsKey() const override { return otherKey; }
    void orderIn() override {
        built = true;
        visible = true;
        ++orderInCalls;
    }
    void setTarget(const glimmet::IslandLayout& layout, bool) override { targets.append(layout); }
    // The first frame is up unless a test holds it back with `frameShown = false` and `showFrame()`.
    void afterFirstFrame(std::function<void()> work) override {
        if (frameShown)
            work();
        else
            waitingForFrame.append(std::move(work));
    }
    // The flag goes up and the list is emptied before any work runs, so work that calls
    // afterFirstFrame() again runs at once and never grows the list being walked.
    void showFrame() {
        frameShown = true;
        for (auto& work : std::exchange(waitingForFrame, {})) work();
    }
    // The window already counts as hidden and not key when `finished` runs, so a callback that
    // reads the state sees the end result.
    void orderOut(std::function<void()> finished) override {
        visible = false;
        key = false;
        ++orderOutCalls;
        if (finishOrderOutAtOnce) {
            if (finished) finished();
        } else {
            // Held for the test to call. A second orderOut() before then replaces the first
            // callback.
            pendingOrderOut = std::move(finished);
        }
    }

    bool built = false;
    bool visible = false;
    bool key = false;
    bool sheet = false;
    bool otherKey = false;
    bool finishOrderOutAtOnce = true;
    bool frameShown = true;
    QList<std::function<void()>> waitingForFrame;
    std::function<void()> pendingOrderOut;
    int makeKeyCalls = 0;
    int focusContentCalls = 0;
    int orderInCalls = 0;
    int orderOutCalls = 0;
    QList<glimmet::IslandLayout> targets;
};

class FakeScreens : public glimmet::Screens {
public:
    QPointF pointer() const override { return pointerAt; }
    QRectF visibleFrameUnderPointer() const override { return frame; }
    unsigned currentModifiers() const override { return modifiers; }

    QPointF pointerAt{100, 100};
    QRectF frame{0, 0, 1440, 900};
    unsigned modifiers = 0;
};

class FakePasteboard : public glimmet::Pasteboard {
public:
    long long changeCount() const override { return count; }
    void clear() override {
        items.clear();
        ++count;
    }
    // A refused write leaves both items and count alone. After clear() takes count from 0 to 1, a
    // refused write keeps it at 1 with no items, while an accepted one makes it 2.
    bool write(const QList<glimmet::PasteboardItem>& written) override {
        if (refuse) return false;
        items = written;
        ++count;
        return true;
    }
    // Another app copying something.
    void copyElsewhere() {
        items = {glimmet::PasteboardItem{std::nullopt, QStringLiteral("elsewhere")}};
        ++count;
    }

    QList<glimmet::PasteboardItem> items;
    long long count = 0;
    bool refuse = false;
};

class FakeRunningApps : public glimmet::RunningApps {
public:
    bool isActive() const override { return active; }
    void activateSelf() override {
        active = true;
        ++selfActivations;
    }
    std::optional<glimmet::RunningApp> frontmostOther() const override { return front; }
    void activate(const glimmet::RunningApp& app) override { activated.append(app); }

    bool active = true;
    int selfActivations = 0;
    std::optional<glimmet::RunningApp> front;
    QList<glimmet::RunningApp> activated;
};

class FakeAlerts : public glimmet::Alerts {
public:
    void ask(const glimmet::AlertRequest& request, std::function<void(int)> answered) override {
        asked.append(request);
        // An answer of 0 or more is given before ask() returns, so the caller must be ready for
        // its callback to run inside the call.
        if (answer >= 0) {
            answered(answer);
        } else {
            pending = std::move(answered);
        }
    }

    QList<glimmet::AlertRequest> asked;
    int answer = -1;  // -1 leaves the alert open in `pending`
    std::function<void(int)> pending;
};

// A clock that only moves when the test says so; due calls run in time order as it advances.
class FakeClock : public glimmet::Clock {
public:
    double now() const override { return m_now; }
    glimmet::Date date() const override { return m_date.plus(m_now); }

    std::unique_ptr<glimmet::ScheduledCall> after(double seconds, std::function<void()> call) override {
        const int id = ++m_nextID;
        // A negative delay counts as zero. Even a zero delay does not run here: it waits for the
        // next advance(), and advance(0) is enough.
        m_calls[id] = Entry{m_now + std::max(0.0, seconds), std::move(call)};
        return std::make_unique<Handle>(this, id);
    }

    void advance(double seconds) {
        const double target = m_now + seconds;
        for (;;) {
            // Calls due at the same moment run in the order they were scheduled, since ids only
            // rise.
            auto next = std::min_element(m_calls.begin(), m_calls.end(), [](const auto& a, const auto& b) {
                return a.second.due < b.second.due || (a.second.due == b.second.due && a.first < b.first);
            });
            if (next == m_calls.end() || next->second.due > target) break;
            m_now = next->second.due;
            // The entry is taken out before it runs, because the call may schedule more or drop
            // handles and so change the map. The search then starts afresh: in advance(1) from
            // 1000, a call at 1000.3 that schedules another 0.3 later sees that one run at 1000.6
            // too. A call that keeps rescheduling itself with no delay would never let the loop
            // end.
            auto call = std::move(next->second.call);
            m_calls.erase(next);
            if (call) call();
        }
        m_now = target;
    }

    int pendingCalls() const { return static_cast<int>(m_calls.size()); }
    void setDate(glimmet::Date date) { m_date = date; }

private:
    struct Entry {
        double due = 0;
        std::function<void()> call;
    };
    class Handle : public glimmet::ScheduledCall {
    public:
        Handle(FakeClock* clock, int id) : m_clock(clock), m_id(id) {}
        // Dropping the handle cancels the call. If it has already run, its id is no longer in the
        // map and erase does nothing. The clock must outlive its handles.
        ~Handle() override { m_clock->m_calls.erase(m_id); }

    private:
        FakeClock* m_clock;
        int m_id;
    };

    double m_now = 1000;
    glimmet::Date m_date{800000000};
    int m_nextID = 0;
    std::map<int, Entry> m_calls;
};

class FakeMotion : public glimmet::Motion {
public:
    bool reduceMotion() const override { return reduce; }
    bool reduce = false;
};
