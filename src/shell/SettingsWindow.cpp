#include "shell/SettingsWindow.h"

#include "settings/PrivacyPolicyView.h"
#include "shell/GlimmetSettingsView.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace glimmet {

SettingsWindow::SettingsWindow(Studio& studio, StorageSettingsPane::OpenFolder openFolder, QWidget* parent)
    : QWidget(parent, Qt::Window), m_studio(studio), m_openFolder(std::move(openFolder)) {
    if (!m_openFolder)
        m_openFolder = [](const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(680, 500);
    resize(820, 646);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    openAt(SettingsSection::general);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::openAt(SettingsSection section) {
    delete m_view;
    m_view = new GlimmetSettingsView(m_studio, section, m_openFolder);
    connect(m_view, &GlimmetSettingsView::privacyRequested, this, &SettingsWindow::showPrivacyPolicy);
    layout()->addWidget(m_view);
}

SettingsSection SettingsWindow::section() const { return m_view->selection(); }

QWidget* SettingsWindow::pane() const { return m_view->pane(); }

void SettingsWindow::showPrivacyPolicy() {
    if (!m_privacy) {
        // A window of Settings' own: the desktop keeps it over Settings and assistive technology finds it there.
        m_privacy = new PrivacyPolicyView(this);
        m_privacy->setWindowFlag(Qt::Window);
        m_privacy->setWindowTitle(QStringLiteral("Privacy Policy"));
        m_privacy->setAccessibleName(QStringLiteral("Privacy Policy"));
        m_privacy->resize(520, 600);
        const QRect over = frameGeometry();
        m_privacy->move(over.center() - QPoint(m_privacy->width() / 2, m_privacy->height() / 2));
    }
    m_privacy->show();
    m_privacy->raise();
    m_privacy->activateWindow();
}

}  // namespace glimmet
