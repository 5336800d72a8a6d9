/*
 * Stacks a title line, with or without a badge, over a wrapping description. The description
 * widget exists from the start and is only shown or hidden, so its hidden flag also records
 * whether there is a description at all.
 */
#include "settings/SettingsRowLabel.h"

#include "settings/SettingsText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace glimmet {

SettingsRowLabel::SettingsRowLabel(const QString& title, std::optional<QString> badgeTitle,
                                   SettingsStatusBadge::Tone badgeTone, std::optional<QString> description,
                                   QWidget* parent)
    : QWidget(parent),
      m_title(new SettingsText(title, SettingsStyle::body(QFont::Medium))),
      m_description(new SettingsText({}, SettingsStyle::callout(), SettingsText::Tone::secondary)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(m_title);
    // The badge is decided here once; without a title m_badge stays null and badge() returns null.
    if (badgeTitle) {
        m_badge = new SettingsStatusBadge(*badgeTitle, badgeTone);
        line->addWidget(m_badge, 0, Qt::AlignVCenter);
    }
    line->addStretch();
    column->addLayout(line);
    m_description->setWrapping(true);
    column->addWidget(m_description);
    setDescription(description);
}

QString SettingsRowLabel::title() const { return m_title->text(); }

void SettingsRowLabel::setDescription(const std::optional<QString>& description) {
    m_description->setText(description.value_or(QString()));
    // A hidden widget takes no room in the layout, so the spacing of 4 above it goes too.
    m_description->setHidden(!description);
}

std::optional<QString> SettingsRowLabel::description() const {
    // An empty string is still a description: it shows and comes back as an empty string, not as
    // none. isHidden ignores ancestors, so this also works before the window is shown.
    if (m_description->isHidden()) return std::nullopt;
    return m_description->text();
}

}  // namespace glimmet
