#include "settings/SettingsButton.h"

#include "kit/GlimmetColor.h"

namespace glimmet {

QPushButton* smallSettingsButton(const QString& title, bool destructive) {
    // A lone & would turn into a mnemonic underline.
    auto* button = new QPushButton(QString(title).replace(u'&', QStringLiteral("&&")));
    QFont small = button->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    button->setFont(small);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (destructive) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, GlimmetColor::red());
        button->setPalette(palette);
    }
    return button;
}

}  // namespace glimmet
