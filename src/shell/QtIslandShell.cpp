/*
 * Ties the island window, its stage and the bar heights together behind one set of shell calls.
 * The first orderIn builds the window and stage, and later ones reuse them; targets and pill
 * preparation that arrive earlier are dropped. orderIn shows the window before starting the
 * entrance, while orderOut plays the exit first and hides the window from its completion.
 */
#include "shell/QtIslandShell.h"

#include "platform/BarSpringState.h"
#include "shell/FirstFrame.h"
#include "shell/IslandPlacement.h"
#include "shell/IslandStageView.h"
#include "shell/IslandWindow.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QScreen>
#include <QVBoxLayout>

namespace glimmet {

QtIslandShell::QtIslandShell(Options options, QObject* parent) : QObject(parent), m_options(std::move(options)) {}

QtIslandShell::~QtIslandShell() = default;

void QtIslandShell::build() {
    if (m_window) return;
    m_window = std::make_unique<IslandWindow>();
    QWidget* root = m_options.rootView ? m_options.rootView() : nullptr;
    m_stage = new IslandStageView(root, m_options.initialSize, m_options.initialRadius, m_options.reduceMotion);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stage);

    // The callback lives as long as the stage, and the bar state may be destroyed sooner, so it is
    // held by a guarded pointer.
    QPointer<BarSpringState> bars = m_options.bars;
    m_stage->setUpdateBars([bars](double header, double dock) {
        if (!bars) return;
        bars->setHeader(header);
        bars->setDock(dock);
    });
    connect(m_stage, &IslandStageView::inputRegionChanged, m_window.get(), &IslandWindow::setInputRegion);
    connect(m_stage, &IslandStageView::shellShapeChanged, m_window.get(), &IslandWindow::setShellShape);
    // Focus given to the window lands on the stage, the same widget focusContent uses.
    m_window->setFocusProxy(m_stage);
}

bool QtIslandShell::isVisible() const { return m_window && m_window->isVisible(); }

bool QtIslandShell::isKey() const { return m_window && m_window->isActiveWindow(); }

void QtIslandShell::makeKey() {
    if (!m_window) return;
    m_window->raise();
    m_window->activateWindow();
}

void QtIslandShell::focusContent() {
    if (m_stage) m_stage->setFocus(Qt::ActiveWindowFocusReason);
}

bool QtIslandShell::hasAttachedSheet() const {
    if (!m_window) return false;
    // An application-modal alert blocks the island as a sheet would; taking the keys would leave it deaf.
    if (QApplication::activeModalWidget()) return true;
    // A dialog or file chooser opened over the island.
    for (QDialog* dialog : m_window->findChildren<QDialog*>()) {
        if (dialog->isVisible()) return true;
    }
    return false;
}

bool QtIslandShell::anotherWindowIsKey() const {
    // An open menu or popup (the tray menu, a context menu over the island) owns the keys first:
    // Escape closes it, Return runs its highlighted row. It never becomes the active window.
    if (QApplication::activePopupWidget()) return true;
    QWidget* active = QApplication::activeWindow();
    // With no active window in this application, as when another program has the focus, the answer
    // is false.
    return active && active != m_window.get();
}

void QtIslandShell::orderIn() {
    build();
    // A window still on screen, for instance in the middle of its exit, stays where it is instead
    // of jumping to the cursor's screen; presentAnimated then turns the exit around.
    if (!m_window->isVisible()) {
        positionCanvas();
        m_window->show();
    }
    m_stage->presentAnimated();
}

void QtIslandShell::afterFirstFrame(std::function<void()> work) {
    // The qualified name selects the free function; without it the call would find this method.
    glimmet::afterFirstFrame(m_window.get(), std::move(work));
}

void QtIslandShell::orderOut(std::function<void()> finished) {
    if (!m_window || !m_window->isVisible()) {
        if (m_window) m_window->hide();
        // There is no exit to play, but the caller still gets its completion, here before orderOut
        // returns.
        if (finished) finished();
        return;
    }
    // The fade may outlast the window, so the completion checks a guarded pointer and runs
    // `finished` either way.
    QPointer<IslandWindow> window = m_window.get();
    m_stage->dismissAnimated([window, finished = std::move(finished)] {
        if (window) window->hide();
        if (finished) finished();
    });
}

void QtIslandShell::setTarget(const IslandLayout& layout, bool animated) {
    if (m_stage) m_stage->setTarget(layout, animated);
}

void QtIslandShell::prepareForPill() {
    if (m_stage) m_stage->prepareForPill();
}

void QtIslandShell::positionCanvas() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    // The cursor can lie on no screen; the primary one then serves, and with no screen at all the
    // geometry stays unchanged.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect visible = screen->availableGeometry();
    if (m_options.screenVisibleSize) m_options.screenVisibleSize(QSizeF(visible.size()));
    const QRect frame = islandCanvasFrame(visible);
    if (frame != m_window->geometry()) m_window->setGeometry(frame);
}

}  // namespace glimmet
