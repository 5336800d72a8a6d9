#pragma once

#include <QStringList>
#include <QWidget>

namespace glimmet {

class SettingsText;

// One line of the shortcut reference: its title, then its key caps at the trailing edge. The caps are
// drawn here, lighter than the island's keycaps.
class ShortcutRow : public QWidget {
    Q_OBJECT
public:
    ShortcutRow(const QString& title, const QStringList& caps, QWidget* parent = nullptr);

    QString title() const;
    QStringList caps() const { return m_caps; }
    void setTitle(const QString& title);
    void setCaps(const QStringList& caps);

    // At least 25 × 23: the text padded 7 points left and right.
    static QSizeF capSize(const QString& cap);

private:
    class Caps;

    SettingsText* m_title;
    Caps* m_capsView;
    QStringList m_caps;
};

}  // namespace glimmet
