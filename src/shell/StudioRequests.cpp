#include "shell/StudioRequests.h"

#include "platform/IslandShell.h"
#include "shell/FinderTargets.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QGuiApplication>
#include <QScreen>

namespace glimmet {

StudioRequests::StudioRequests(Studio& studio, DesktopFileReveal::OpenFolder openFolder, QObject* parent)
    : QObject(parent),
      m_studio(studio),
      m_openFolder(openFolder),
      m_reveal(new DesktopFileReveal(std::move(openFolder), this)) {
    connect(&studio, &Studio::settingsRequested, this, [this](const QString& name) {
        openSettings(settingsSectionFromName(name).value_or(SettingsSection::general));
    });
    connect(&studio, &Studio::revealRequested, this,
            [this] { m_reveal->reveal(finderTargets(m_studio), m_studio.shelf().root()); });
}

StudioRequests::~StudioRequests() {
    if (m_settingsWindow) delete m_settingsWindow.data();
}

void StudioRequests::openSettings(SettingsSection section) {
    if (m_studio.shell().isVisible()) m_studio.hideCompletely(false, false);
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_studio, m_openFolder);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = m_settingsWindow->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            m_settingsWindow->move(frame.topLeft());
        }
    }
    m_settingsWindow->openAt(section);
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

}  // namespace glimmet
