/*
 * Ties the controller to the desktop's tray, menu, keyboard and application lifecycle. Menu rows
 * are built from a snapshot of the controller's state and send their command back through run,
 * while an application-wide event filter offers key events to the controller ahead of menu
 * shortcuts. The constructor sets up the menu and these hooks, so neither depends on a tray; the
 * icon updates are connected only once a tray icon exists. Between key events only the answer to
 * the last shortcut check is kept.
 */
#include "shell/AppShell.h"

#include "platform/KeyCodes.h"
#include "studio/KeyPress.h"
#include "studio/Page.h"
#include "studio/Studio.h"
#include "studio/UsbScreens.h"
#include "studio/WirelessLink.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace glimmet {

namespace {

// NoModifier doubles as the answer for ordinary keys, which is how eventFilter tells the two kinds
// apart.
Qt::KeyboardModifiers modifierOfKey(int key) {
    switch (key) {
        case Qt::Key_Shift: return Qt::ShiftModifier;
        case Qt::Key_Control: return Qt::ControlModifier;
        case Qt::Key_Alt:
        case Qt::Key_AltGr: return Qt::AltModifier;
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R: return Qt::MetaModifier;
        default: return Qt::NoModifier;
    }
}

QIcon trayIcon(bool recording) {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        // A small island: a rounded bar resting low in the square.
        QPainterPath island;
        // The corner radius is half the bar's height, so the ends are full half circles: at size
        // 64 the bar is 21.76 high with a radius of 10.88.
        island.addRoundedRect(QRectF(s * 0.12, s * 0.38, s * 0.76, s * 0.34), s * 0.17, s * 0.17);
        p.fillPath(island, QColor(235, 235, 240));
        if (recording) {
            p.setBrush(QColor(255, 69, 58));
            p.setPen(Qt::NoPen);
            // The centre at 0.55 is the bar's middle (0.38 + 0.17), and the radius of 0.11 leaves
            // a rim of the bar around the dot.
            p.drawEllipse(QPointF(s * 0.5, s * 0.55), s * 0.11, s * 0.11);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

AppShell::AppShell(Studio& studio, QObject* parent) : QObject(parent), m_studio(studio), m_menu(new QMenu) {
    connect(m_menu.get(), &QMenu::aboutToShow, this, &AppShell::rebuildMenu);
    rebuildMenu();

    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive) {
            m_studio.reclaimKeyIfVisible();
        } else {
            // Once another application has the keyboard, a modifier's release may never arrive
            // here, so the held modifiers are cleared instead of staying stuck.
            m_studio.updateModifierFlags(0);
        }
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_studio.willTerminate(); });
    // Queued, so quitting starts from the event loop after the controller call that emitted the
    // signal has returned.
    connect(&m_studio, &Studio::terminateRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    qApp->installEventFilter(this);
}

AppShell::~AppShell() { qApp->removeEventFilter(this); }

void AppShell::launch() { m_studio.ensureIslandPanel(); }

void AppShell::showTray() {
    // A repeated call does nothing, while a call made without a tray leaves m_tray null so that a
    // later one can still succeed.
    if (m_tray || !QSystemTrayIcon::isSystemTrayAvailable()) return;
    m_tray = new QSystemTrayIcon(this);
    m_tray->setContextMenu(m_menu.get());
    updateIcon();
    m_tray->show();
    connect(&m_studio, &Studio::sourcesChanged, this, &AppShell::updateIcon);
    connect(&m_studio, &Studio::voiceChanged, this, &AppShell::updateIcon);
}

TrayMenuState AppShell::stateOf(const Studio& studio) {
    const WirelessPhase phase = studio.phone().phase();
    TrayMenuState state;
    state.recording = studio.recording();
    state.narrating = studio.isNarrating();
    state.busy = studio.busy();
    state.startingCapture = phase == WirelessPhase::starting;
    state.companionLive = studio.companionLive();
    state.usingUSB = studio.usingUSB();
    state.usbPreviewDelay = studio.usb().hasPreviewDelay();
    state.sessionReady = phase == WirelessPhase::ready;
    return state;
}

void AppShell::rebuildMenu() {
    // Clearing deletes the actions the menu owns and their connections with them, so rebuilding at
    // each opening does not pile up handlers.
    m_menu->clear();
    for (const TrayMenuRow& row : trayMenuRows(stateOf(m_studio))) {
        switch (row.kind) {
            case TrayMenuRow::Kind::divider: m_menu->addSeparator(); break;
            case TrayMenuRow::Kind::text: m_menu->addAction(row.title)->setEnabled(false); break;
            case TrayMenuRow::Kind::button: {
                QAction* action = m_menu->addAction(row.title);
                action->setEnabled(row.enabled);
                if (!row.shortcut.isEmpty()) action->setShortcut(QKeySequence(row.shortcut));
                // Copied because the row belongs to a temporary list that is gone by the time the
                // action is triggered.
                const TrayCommand command = row.command;
                connect(action, &QAction::triggered, this, [this, command] { run(command); });
                break;
            }
        }
    }
}

void AppShell::run(TrayCommand command) {
    switch (command) {
        case TrayCommand::none: return;
        case TrayCommand::checkForUpdates: checkForUpdates(); return;
        case TrayCommand::open:
            m_studio.ensureIslandPanel();
            m_studio.show();
            return;
        case TrayCommand::stopRecording:
        case TrayCommand::record: m_studio.action(QStringLiteral("r")); return;
        case TrayCommand::finishNarration: m_studio.stopVoice(); return;
        case TrayCommand::screenshot: m_studio.action(QStringLiteral("s")); return;
        case TrayCommand::endSession: m_studio.disconnect(); return;
        case TrayCommand::shelf: m_studio.browse(Page::shelf); return;
        case TrayCommand::showInFinder: m_studio.revealInFinder(); return;
        case TrayCommand::keyboardShortcuts:
            m_studio.ensureIslandPanel();
            m_studio.show();
            m_studio.setShortcuts(true);
            return;
        case TrayCommand::settings: m_studio.openSettings(QStringLiteral("general")); return;
        case TrayCommand::quit: m_studio.quit(); return;
    }
}

void AppShell::checkForUpdates() {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Glimmet"), kUpdatesText);
    // The box has no parent and open returns at once, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

QIcon AppShell::idleIcon() { return trayIcon(false); }
QIcon AppShell::recordingIcon() { return trayIcon(true); }

void AppShell::updateIcon() {
    if (!m_tray) return;
    const bool active = m_studio.recording() || m_studio.isNarrating();
    m_tray->setIcon(active ? recordingIcon() : idleIcon());
    m_tray->setToolTip(active ? QStringLiteral("Glimmet Recording") : QStringLiteral("Glimmet"));
}

bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Each key event reaches the window first and then its widgets; look at it once, at the window.
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) ||
        !watched->isWindowType() || !m_studio.opened()) {
        return QObject::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers changed = modifierOfKey(key->key());
    if (changed != Qt::NoModifier) {
        // The key press that follows reports the modifier, so handling it here too would report it
        // twice.
        if (type == QEvent::ShortcutOverride) return false;
        Qt::KeyboardModifiers held = key->modifiers();
        // The changed key's own flag is set or removed explicitly instead of relying on the event
        // to include it: pressing Shift with Control held gives both, and releasing Shift leaves
        // Control.
        held = type == QEvent::KeyPress ? (held | changed) : (held & ~changed);
        m_studio.previewModifier(modifierFlagsForQt(held));
        return false;
    }
    const KeyPress press = KeyPress::fromEvent(*key);
    if (type == QEvent::ShortcutOverride) {
        // Shortcuts are looked up before the key is delivered. The island answers first: a key it takes is
        // kept from every shortcut (and its press swallowed below), a key it passes may run a menu row.
        const bool consumed = m_studio.key(press);
        // A refusal is stored as well, so the press that follows does not ask the controller a
        // second time.
        m_decided = Decided{press, consumed};
        if (!consumed) return false;
        // Accepting the override makes Qt deliver the key as an ordinary press instead of running
        // a shortcut.
        event->accept();
        return true;
    }
    // The stored answer serves one matching press and is then dropped. A press without a match
    // goes to the controller at the end.
    if (type == QEvent::KeyPress && m_decided && m_decided->press == press) {
        const bool consumed = m_decided->consumed;
        m_decided.reset();
        return consumed;
    }
    // When a shortcut runs, no press comes to use up the stored answer. Dropping it at the release
    // keeps it from being applied to a later press of the same key.
    if (type == QEvent::KeyRelease) m_decided.reset();
    return m_studio.key(press);
}

}  // namespace glimmet
