#include "shell/QtAlerts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

namespace glimmet {

void QtAlerts::ask(const AlertRequest& request, std::function<void(int)> answered) {
    auto* box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Glimmet"));
    box->setText(request.title);
    box->setInformativeText(request.text);
    box->setWindowModality(Qt::ApplicationModal);
    // Above the island, which floats over every ordinary window.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QAbstractButton*> buttons;
    for (const QString& title : request.buttons) {
        QPushButton* button = box->addButton(title, QMessageBox::ActionRole);
        if (buttons.isEmpty()) box->setDefaultButton(button);
        buttons.append(button);
    }
    // Escape or closing the box counts as the first button, the safe one.
    if (!buttons.isEmpty()) box->setEscapeButton(buttons.first());
    connect(box, &QMessageBox::finished, box, [box, buttons, answered = std::move(answered)] {
        const int index = int(buttons.indexOf(box->clickedButton()));
        if (answered) answered(index < 0 ? 0 : index);
    });
    m_current = box;
    box->open();
}

}  // namespace glimmet
