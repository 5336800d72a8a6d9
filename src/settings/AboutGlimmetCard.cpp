/*
 * Builds the small card with the app's icon, name, version and privacy link. The version and build
 * are compiled in as text, pass through a map and are formatted from there, so the formatting can
 * be fed other maps as well. The icon is drawn once, at construction, for the pixel ratio the
 * widget has then. A click on the link is only passed on as a signal; opening the text is left to
 * whoever listens.
 */
#include "settings/AboutGlimmetCard.h"

#include "kit/GlimmetColor.h"
#include "settings/GlyphTile.h"
#include "settings/SettingsLinkButton.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef GLIMMET_VERSION
// Used only when the build defines no version of its own; the same holds for the build number
// below.
#define GLIMMET_VERSION "0.1.0"
#endif
#ifndef GLIMMET_BUILD
#define GLIMMET_BUILD "1"
#endif

namespace glimmet {

QVariantMap applicationInformation() {
    return {{QStringLiteral("version"), QStringLiteral(GLIMMET_VERSION)},
            {QStringLiteral("build"), QStringLiteral(GLIMMET_BUILD)}};
}

QString aboutVersionText(const QVariantMap& information) {
    auto text = [&](const QString& key, const QString& fallback) {
        const QVariant value = information.value(key);
        // The type is checked because QVariant would turn a number into text: a version stored as
        // the number 2 gives the fallback, not "2".
        return value.typeId() == QMetaType::QString ? value.toString() : fallback;
    };
    return QStringLiteral("Version ") + text(QStringLiteral("version"), QStringLiteral("0.1.0")) +
           QStringLiteral(" (") + text(QStringLiteral("build"), QStringLiteral("1")) + u')';
}

QPixmap applicationIconPixmap(int size, qreal devicePixelRatio) {
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) return icon.pixmap(QSize(size, size), devicePixelRatio);
    // The factors keep the tile's proportions at any size: 40 gives 9 and 24.
    return glyphTilePixmap(size, size * 0.225, GlimmetColor::amber(), GlimmetGlyph::brandMark, size * 0.6,
                           GlimmetColor::amberInk(), devicePixelRatio);
}

AboutGlimmetCard::AboutGlimmetCard(QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(7);
    auto* icon = new QLabel;
    icon->setPixmap(applicationIconPixmap(40, devicePixelRatioF()));
    icon->setFixedSize(40, 40);
    line->addWidget(icon, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(new SettingsText(QStringLiteral("Glimmet"), SettingsStyle::headline()));
    // Its tone follows the palette the card inherits later, in the light and the dark alike.
    auto* version = new SettingsText(versionText(), SettingsStyle::caption(), SettingsText::Tone::secondary);
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    auto* privacy = new SettingsLinkButton(QStringLiteral("Privacy Policy"));
    privacy->setFont(SettingsStyle::caption());
    column->addWidget(privacy, 0, Qt::AlignLeft);
    // The column's widgets have no parent until this call, which hands them to the card along with
    // the layout.
    line->addLayout(column);
    line->addStretch();
    connect(privacy, &SettingsLinkButton::clicked, this, &AboutGlimmetCard::privacyRequested);
}

}  // namespace glimmet
