#pragma once

#include "shell/AppShell.h"
#include "shell/DesktopFileTagger.h"
#include "shell/StudioRequests.h"
#include "store/AppSettings.h"
#include "platform/UnixSignalWatcher.h"
#include "platform/UserDefaults.h"
#include "platform/XdgAutostartLoginItem.h"
#include "studio/Studio.h"

#include <memory>

namespace glimmet {

class QtIslandShell;

// The whole app on its real parts, as the process runs it: made once the QApplication is, launched
// when its event loop is about to run. Apart from main so benchmarks run the very same app.
class GlimmetApp {
public:
    GlimmetApp();
    ~GlimmetApp();
    GlimmetApp(const GlimmetApp&) = delete;
    GlimmetApp& operator=(const GlimmetApp&) = delete;

    // Builds the island and attaches it once the event loop runs.
    void launch();

    Studio& studio() { return *m_studio; }
    QtIslandShell& shell() { return *m_shell; }

private:
    DesktopFileTagger m_desktopFileTagger;
    JsonFileUserDefaults m_defaults;
    XdgAutostartLoginItem m_loginItem;
    std::unique_ptr<AppSettings> m_settings;
    QtIslandShell* m_shell = nullptr;
    std::unique_ptr<Studio> m_studio;
    std::unique_ptr<AppShell> m_appShell;
    std::unique_ptr<StudioRequests> m_requests;
    // SIGINT and SIGTERM take the ordinary way out, so the will-terminate steps run.
    UnixSignalWatcher m_signalWatcher;
};

}  // namespace glimmet
