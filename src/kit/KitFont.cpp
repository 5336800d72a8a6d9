/*
 * Supplies the kit's font and makes sure it is registered before the first use. font() calls
 * ensureLoaded itself, so callers need no set-up beyond a running QGuiApplication.
 */
#include "kit/KitFont.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QScreen>

namespace glimmet {

QString KitFont::family() { return QStringLiteral("Inter"); }

bool KitFont::ensureLoaded() {
    static const bool loaded = [] {
        if (QFontDatabase::families().contains(family())) return true;
        bool any = false;
        for (const char* folder : {"/usr/share/fonts/opentype/inter", "/usr/share/fonts/truetype/inter"}) {
            const QDir dir(QString::fromLatin1(folder));
            for (const QString& name : dir.entryList({"Inter-*.otf", "Inter-*.ttf", "Inter.ttc"}, QDir::Files))
                any |= QFontDatabase::addApplicationFont(dir.filePath(name)) >= 0;
        }
        return any;
    }();
    return loaded;
}

QFont KitFont::font(qreal size, QFont::Weight weight, const QPaintDevice* device) {
    ensureLoaded();
    QFont font(family());
    qreal dpi = 72;
    if (device)
        dpi = device->logicalDpiY();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    // Qt turns points back into pixels with the device's dpi, which cancels this factor. At 96
    // dpi, 12 becomes 9 points and is drawn 12 pixels high.
    font.setPointSizeF(size * 72.0 / dpi);
    font.setWeight(weight);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

}  // namespace glimmet
