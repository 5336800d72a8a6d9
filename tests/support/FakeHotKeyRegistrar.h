#pragma once

#include "platform/HotKeyRegistrar.h"

#include <QList>
#include <QPair>

#include <optional>

// Records what was installed; `refuse` makes the next installs fail, `press` plays a hot-key press.
class FakeHotKeyRegistrar : public glimmet::HotKeyRegistrar {
public:
    void setInvoke(std::function<void()> invoke) override { m_invoke = std::move(invoke); }
    bool install(unsigned keyCode, unsigned modifiers) override {
        attempts.append({keyCode, modifiers});
        if (refuse) return false;
        installed = {keyCode, modifiers};
        return true;
    }
    void press() const {
        if (m_invoke) m_invoke();
    }

    bool refuse = false;
    std::optional<QPair<unsigned, unsigned>> installed;
    QList<QPair<unsigned, unsigned>> attempts;

private:
    std::function<void()> m_invoke;
};
