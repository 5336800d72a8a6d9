/*
 * Recolours Qt's shared tooltip through an application-wide event filter, which sees a tooltip
 * request before the widget does. A dynamic property marks a view, and a walk up the parents finds
 * it.
 */
#include "kit/DarkToolTips.h"

#include "kit/DestructiveMenuStyle.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QToolTip>
#include <QWidget>

namespace glimmet {

namespace {
constexpr char kDark[] = "glimmetDarkPopups";
}  // namespace

DarkToolTips::DarkToolTips(QObject* parent) : QObject(parent) {}

void DarkToolTips::markDark(QWidget* view) {
    view->setProperty(kDark, true);
    static DarkToolTips* watcher = nullptr;
    // Later calls only mark their view. Without an application object nothing is installed, and
    // the next call tries again.
    if (watcher || !qApp) return;
    watcher = new DarkToolTips(qApp);
    qApp->installEventFilter(watcher);
}

bool DarkToolTips::isDark(const QWidget* view) {
    for (const QWidget* w = view; w; w = w->parentWidget())
        if (w->property(kDark).toBool()) return true;
    return false;
}

bool DarkToolTips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
        // Kept from before the first change, so views outside the island get the desktop's colours back.
        static const QPalette desktop = QToolTip::palette();
        const QPalette wanted = isDark(static_cast<QWidget*>(watched)) ? DestructiveMenuStyle::darkPalette() : desktop;
        if (QToolTip::palette() != wanted) QToolTip::setPalette(wanted);
    }
    // Returning false lets the request travel on, so the widget still shows its tooltip.
    return false;
}

}  // namespace glimmet
