#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace glimmet {

// A question put to the user in a modal alert.
struct AlertRequest {
    QString title;
    QString text;
    QStringList buttons;  // first is the default

    bool operator==(const AlertRequest&) const = default;
};

class Alerts {
public:
    virtual ~Alerts() = default;

    // Shows the alert; `answered` runs on the main thread with the index of the chosen button.
    virtual void ask(const AlertRequest& request, std::function<void(int button)> answered) = 0;
};

}  // namespace glimmet
