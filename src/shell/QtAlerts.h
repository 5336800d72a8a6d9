#pragma once

#include "platform/Alerts.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>

namespace glimmet {

// Alerts as application-modal message boxes; the answer arrives when a button is chosen.
class QtAlerts final : public QObject, public Alerts {
    Q_OBJECT
public:
    using QObject::QObject;
    void ask(const AlertRequest& request, std::function<void(int button)> answered) override;

    // The alert on screen, if any.
    QMessageBox* current() const { return m_current; }

private:
    QPointer<QMessageBox> m_current;
};

}  // namespace glimmet
