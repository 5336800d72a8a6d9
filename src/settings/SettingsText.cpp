/*
 * Colours settings text by tone and keeps it matched to the inherited palette. Construction fixes
 * the tone and heading flag; later palette or parent changes go through changeEvent to
 * followScheme, which picks the colour again. Headings also get an accessible interface with the
 * heading role.
 */
#include "settings/SettingsText.h"

#include "kit/GlimmetColor.h"
#include "settings/SettingsStyle.h"

#include <QAccessibleWidget>
#include <QEvent>

namespace glimmet {

namespace {

class HeadingAccessible : public QAccessibleWidget {
public:
    explicit HeadingAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::Heading) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

// Qt offers this factory other objects too; null for whatever is not a heading lets it try its
// other factories.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    auto* text = qobject_cast<SettingsText*>(object);
    return text && text->isHeading() ? new HeadingAccessible(text) : nullptr;
}

bool installHeadingFactory() {
    // The static local runs the installation once, however many headings are built.
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    return installed;
}

}  // namespace

SettingsText::SettingsText(const QString& text, const QFont& font, Tone tone, bool heading)
    : QLabel(text), m_tone(tone), m_heading(heading && installHeadingFactory()) {
    setFont(font);
    setTextFormat(Qt::PlainText);
    followScheme();
}

void SettingsText::setWrapping(bool wraps) {
    setWordWrap(wraps);
    setSizePolicy(wraps ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void SettingsText::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) followScheme();
}

void SettingsText::followScheme() {
    const SettingsScheme scheme = settingsScheme(palette());
    QColor color;
    switch (m_tone) {
        case Tone::primary: color = SettingsStyle::primary(scheme); break;
        case Tone::secondary: color = SettingsStyle::secondary(scheme); break;
        case Tone::amber: color = GlimmetColor::amber(); break;
    }
    // setPalette below sends another PaletteChange that leads back here; this check ends the
    // second pass. The attribute counts too, since an inherited colour that merely matches is not
    // the label's own.
    if (palette().color(QPalette::WindowText) == color && testAttribute(Qt::WA_SetPalette)) return;
    // Only the text role is our own; the window colour stays inherited, so the scheme can change later.
    QPalette own;
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
}

}  // namespace glimmet
