#include "shell/SettingsWindow.h"

#include "settings/GeneralSettingsPane.h"
#include "settings/PrivacyPolicyView.h"
#include "settings/ShortcutsSettingsPane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr SettingsSection kSections[] = {SettingsSection::general, SettingsSection::connections,
                                         SettingsSection::storage, SettingsSection::shortcuts};

QWidget* titleOnlyPane(SettingsSection section) {
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    auto* title = new QLabel(settingsSectionTitle(section));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    pageLayout->addWidget(title);
    pageLayout->addStretch();
    return page;
}

}  // namespace

SettingsWindow::SettingsWindow(Studio& studio, QWidget* parent)
    : QWidget(parent, Qt::Window), m_studio(studio), m_panes(new QListWidget) {
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(680, 500);
    resize(820, 646);
    for (SettingsSection s : kSections) m_panes->addItem(settingsSectionTitle(s));
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(204);
    auto* sidebarLayout = new QVBoxLayout(sidebar);
    sidebarLayout->setContentsMargins(0, 0, 0, 0);
    sidebarLayout->addWidget(m_panes, 1);
    auto* privacy = new QPushButton(QStringLiteral("Privacy Policy"));
    privacy->setFlat(true);
    privacy->setCursor(Qt::PointingHandCursor);
    privacy->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); border: none; padding: 6px 16px 12px 16px; }"
                       "QPushButton:hover { text-decoration: underline; }"));
    sidebarLayout->addWidget(privacy, 0, Qt::AlignLeft);
    connect(privacy, &QPushButton::clicked, this, &SettingsWindow::showPrivacyPolicy);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(sidebar);
    connect(m_panes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(std::size(kSections)) && kSections[row] != m_section) openAt(kSections[row]);
    });
    openAt(SettingsSection::general);
}

SettingsWindow::~SettingsWindow() {
    if (m_privacy) delete m_privacy.data();
}

void SettingsWindow::openAt(SettingsSection section) {
    m_section = section;
    delete m_page;
    switch (section) {
        case SettingsSection::general: m_page = new GeneralSettingsPane(m_studio); break;
        case SettingsSection::shortcuts: m_page = new ShortcutsSettingsPane(m_studio); break;
        default: m_page = titleOnlyPane(section); break;
    }
    static_cast<QHBoxLayout*>(layout())->addWidget(m_page, 1);
    const int row = int(std::find(std::begin(kSections), std::end(kSections), section) - std::begin(kSections));
    if (m_panes->currentRow() != row) m_panes->setCurrentRow(row);
}

void SettingsWindow::showPrivacyPolicy() {
    if (!m_privacy) {
        m_privacy = new PrivacyPolicyView;
        m_privacy->setWindowFlag(Qt::Window);
        m_privacy->setWindowTitle(QStringLiteral("Privacy Policy"));
        m_privacy->resize(520, 600);
    }
    m_privacy->show();
    m_privacy->raise();
    m_privacy->activateWindow();
}

}  // namespace glimmet
