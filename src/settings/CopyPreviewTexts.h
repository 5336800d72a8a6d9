#pragma once

#include <QString>
#include <QStringList>

namespace glimmet {

// What the copy preview shows: whether the next copy carries agent details (the preference, turned over
// while Option is held), its title, caption and key caps.
struct CopyPreviewTexts {
    bool details = false;
    QString title;
    QString caption;
    QStringList keys;

    bool operator==(const CopyPreviewTexts&) const = default;
};

CopyPreviewTexts copyPreviewTexts(bool includeDetails, bool optionDown);

}  // namespace glimmet
