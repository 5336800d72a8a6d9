#include "shell/SettingsWindow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr SettingsSection kSections[] = {SettingsSection::general, SettingsSection::connections,
                                         SettingsSection::storage, SettingsSection::shortcuts};

}  // namespace

SettingsWindow::SettingsWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_panes(new QListWidget) {
    setWindowTitle(QStringLiteral("Settings"));
    setMinimumSize(680, 500);
    resize(820, 646);
    for (SettingsSection s : kSections) m_panes->addItem(settingsSectionTitle(s));
    m_panes->setFixedWidth(180);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_panes);
    connect(m_panes, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < int(std::size(kSections)) && kSections[row] != m_section) openAt(kSections[row]);
    });
    openAt(SettingsSection::general);
}

void SettingsWindow::openAt(SettingsSection section) {
    m_section = section;
    delete m_page;
    m_page = new QWidget;
    auto* pageLayout = new QVBoxLayout(m_page);
    auto* title = new QLabel(settingsSectionTitle(section));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.6);
    font.setBold(true);
    title->setFont(font);
    pageLayout->addWidget(title);
    pageLayout->addStretch();
    static_cast<QHBoxLayout*>(layout())->addWidget(m_page, 1);
    const int row = int(std::find(std::begin(kSections), std::end(kSections), section) - std::begin(kSections));
    if (m_panes->currentRow() != row) m_panes->setCurrentRow(row);
}

}  // namespace glimmet
