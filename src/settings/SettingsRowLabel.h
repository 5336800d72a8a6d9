#pragma once

#include "settings/SettingsStatusBadge.h"

#include <QWidget>

#include <optional>

namespace glimmet {

class SettingsText;

// A row's title in medium weight, an optional badge beside it and an optional description under it that
// wraps rather than being cut. Takes all the width it is given.
class SettingsRowLabel : public QWidget {
    Q_OBJECT
public:
    SettingsRowLabel(const QString& title, std::optional<QString> badgeTitle = std::nullopt,
                     SettingsStatusBadge::Tone badgeTone = SettingsStatusBadge::Tone::neutral,
                     std::optional<QString> description = std::nullopt, QWidget* parent = nullptr);

    QString title() const;
    // None hides the second line.
    void setDescription(const std::optional<QString>& description);
    std::optional<QString> description() const;
    SettingsStatusBadge* badge() const { return m_badge; }

private:
    SettingsText* m_title;
    SettingsStatusBadge* m_badge = nullptr;
    SettingsText* m_description;
};

}  // namespace glimmet
