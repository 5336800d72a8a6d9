/*
 * Turns the rows from moreMenuRows::rows() into a QMenu and carries out the command behind a
 * chosen row. Signals from the workspace, the studio and its parts call refill(), which reads the
 * state again and rebuilds the menu only if the rows differ. Each item row becomes an action
 * holding a copy of its command, which reaches run() through the event loop. State changed by
 * run() can then come back as a signal and produce new rows.
 */
#include "workspace/MoreMenu.h"

#include "store/AppSettings.h"
#include "store/ThoughtShelf.h"
#include "kit/DestructiveMenuStyle.h"
#include "studio/Studio.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QMenu>

namespace glimmet {

// The menu is a child of owner, just as this object is, so owner deletes both.
MoreMenu::MoreMenu(Workspace& workspace, QWidget* owner)
    : QObject(owner), m_workspace(workspace), m_menu(new QMenu(owner)) {
    m_menu->setTitle(QStringLiteral("More options"));
    DestructiveMenuStyle::install(m_menu);
    // Through the menu's own action, the rows' keys count wherever the owner is on screen.
    owner->addAction(m_menu->menuAction());
    // Opening reads the state once more, which picks up changes that none of the signals below
    // announce.
    connect(m_menu, &QMenu::aboutToShow, this, &MoreMenu::refill);
    connect(&workspace, &Workspace::changed, this, &MoreMenu::refill);
    Studio& studio = workspace.studio();
    for (auto signal :
         {&Studio::writingChanged, &Studio::pickedChanged, &Studio::selectedChanged, &Studio::openThoughtIDChanged})
        connect(&studio, signal, this, &MoreMenu::refill);
    connect(&studio.shelf(), &ThoughtShelf::thoughtsChanged, this, &MoreMenu::refill);
    connect(&studio.shelf(), &ThoughtShelf::canUndoChanged, this, &MoreMenu::refill);
    connect(&studio.settings(), &AppSettings::includeAgentDetailsChanged, this, &MoreMenu::refill);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &MoreMenu::refill);
    DudodezevAzuze* tool = &studio.devBoost();
    for (auto signal : {&DudodezevAzuze::availableChanged, &DudodezevAzuze::devicesChanged,
                        &DudodezevAzuze::selectedDeviceIDChanged, &DudodezevAzuze::autoLaunchCompanionChanged})
        connect(tool, signal, this, &MoreMenu::refill);
    // Filled at once, so the rows' shortcuts exist before the menu is first opened.
    refill();
}

MoreMenu::~MoreMenu() = default;

QKeySequence MoreMenu::keySequence(const QString& keyText) {
    // The rows write keys as the desktop shows them ("Ctrl+Shift+⌫"); Qt names the symbol keys in words.
    QString portable = keyText;
    // "Ctrl+Shift+⌫" becomes "Ctrl+Shift+Backspace", which Qt can parse.
    portable.replace(QStringLiteral("⌫"), QStringLiteral("Backspace"));
    portable.replace(QStringLiteral("↩"), QStringLiteral("Return"));
    portable.replace(QStringLiteral("Super+"), QStringLiteral("Meta+"));
    const QKeySequence sequence = QKeySequence::fromString(portable, QKeySequence::PortableText);
    // Only a single key combination is accepted. Empty text gives a count of 0 and a list of
    // combinations gives more than 1; both return an empty sequence, which sets no shortcut.
    return sequence.count() == 1 ? sequence : QKeySequence();
}

void MoreMenu::refill() {
    const QList<MoreMenuRow> rows = moreMenuRows::rows(MoreMenuState::read(m_workspace.studio()));
    // m_filled lets the first call through even if the rows equal the initially empty list.
    // Returning on equal rows keeps the existing actions, so an open menu is not rebuilt under the
    // pointer.
    if (m_filled && rows == m_rows) return;
    m_filled = true;
    m_rows = rows;
    m_menu->clear();
    fill(m_menu, m_rows);
}

void MoreMenu::fill(QMenu* menu, const QList<MoreMenuRow>& rows) {
    for (const MoreMenuRow& row : rows) {
        QString title = row.title;
        // Qt reads a single & as the mark of a mnemonic, so "A & B" has to be passed as "A && B"
        // to show as written.
        title.replace(u'&', QStringLiteral("&&"));
        switch (row.kind) {
            case MoreMenuRow::Kind::separator: menu->addSeparator(); break;
            case MoreMenuRow::Kind::text: menu->addAction(title)->setEnabled(false); break;
            case MoreMenuRow::Kind::submenu: {
                QMenu* submenu = menu->addMenu(title);
                // The top menu's style is installed in the constructor; each submenu gets its own
                // here, before its rows are filled by the same method.
                DestructiveMenuStyle::install(submenu);
                fill(submenu, row.rows);
                break;
            }
            case MoreMenuRow::Kind::item: {
                // The key column shows the keys as this app writes them.
                QAction* action = menu->addAction(row.key.isEmpty() ? title : title + u'\t' + row.key);
                // The text after the tab is only what the menu displays; this call makes the key
                // work.
                if (!row.key.isEmpty()) action->setShortcut(keySequence(row.key));
                // Disabling the action also keeps its shortcut from triggering it.
                action->setEnabled(!row.greyed);
                if (row.checked) {
                    action->setCheckable(true);
                    action->setChecked(true);
                }
                if (row.destructive) DestructiveMenuStyle::markDestructive(action);
                // Copied because row refers into m_rows, which the next refill() replaces while
                // the queued call may still be waiting.
                const MoreCommand command = row.command;
                // After the menu's own handling: a command that changes the state refills the menu.
                connect(
                    action, &QAction::triggered, this, [this, command] { run(command); }, Qt::QueuedConnection);
                break;
            }
        }
    }
}

// Undoes what fill() did to the text, cutting it at the tab and turning && back into &, before
// comparing. The top menu is searched before the submenus and the first match wins; separators and
// submenu entries are passed over, and no match gives null.
QAction* MoreMenu::action(const QString& title) const {
    const QList<QMenu*> menus = [this] {
        QList<QMenu*> all{m_menu};
        all += m_menu->findChildren<QMenu*>();
        return all;
    }();
    for (QMenu* menu : menus)
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && !action->menu() &&
                action->text().section(u'\t', 0, 0).replace(QStringLiteral("&&"), QStringLiteral("&")) == title)
                return action;
    return nullptr;
}

// The meaning of command.text depends on the kind: an action id, a settings page or a device id.
// command.page is read for browse alone.
void MoreMenu::run(const MoreCommand& command) {
    Studio& studio = m_workspace.studio();
    using K = MoreCommand::Kind;
    switch (command.kind) {
        case K::none: return;
        case K::action: studio.action(command.text); return;
        case K::openSettings: studio.openSettings(command.text); return;
        case K::home: studio.home(); return;
        case K::saveToShelf: studio.saveToShelf(); return;
        case K::discardDraft: studio.discardDraft(); return;
        // The two copy commands differ only in the last argument.
        case K::copy: studio.shareAndCollapse(std::nullopt, true, false); return;
        case K::copyAlternate: studio.shareAndCollapse(std::nullopt, true, true); return;
        case K::restoreLiveMotion:
            // The editor may have gone between the filling of the menu and this queued call, so it
            // is tested again.
            if (ClipEditorPort* editor = studio.editor()) editor->restoreLiveMotion();
            return;
        case K::selectAll: studio.selectAllInShelf(); return;
        case K::emptyTrash: studio.emptyTrash(); return;
        case K::browse: studio.browse(command.page); return;
        case K::reveal: studio.revealInFinder(); return;
        case K::import: studio.setShowImport(true); return;
        case K::chooseToolDevice: studio.devBoost().setSelectedDeviceID(command.text); return;
        case K::disableToolDevice: studio.devBoost().setSelectedDeviceID(std::nullopt); return;
        case K::toggleAutoLaunch:
            // The bridge writes the flag to the defaults itself: one write.
            studio.devBoost().setAutoLaunchCompanion(!studio.devBoost().autoLaunchCompanion());
            return;
        case K::launchCompanion: studio.launchCompanionFromMac(false); return;
        case K::refreshDevices: studio.devBoost().refresh(true); return;
        case K::disconnect: studio.disconnect(); return;
        // Goes to the workspace, unlike the other commands, which go through the studio.
        case K::forget: m_workspace.askToForget(); return;
        case K::quit: studio.quit(); return;
    }
}

}  // namespace glimmet
