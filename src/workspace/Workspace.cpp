/*
 * Turns the controller's state into what the island shows: one of two vessels, the workspace or
 * the pill, and inside the workspace one stage. Controller signals lead to refresh, which runs the
 * hooks, takes a state snapshot, updates vessel, stage and input from it, and reports the layout
 * once the widget has been shown. Hooks may change the controller again, so refresh loops until a
 * pass leaves nothing new. Menus, the forget question, the file dialog and drops come in from the
 * user's side and end in controller calls.
 */
#include "workspace/Workspace.h"

#include "kit/DarkToolTips.h"

#include "devices/preview/LivePreview.h"
#include "editing/ClipEditor.h"
#include "editing/ClipPlaybackLoader.h"
#include "kit/Animation.h"
#include "kit/ContentTransition.h"
#include "kit/SoftEdges.h"
#include "kit/TransitionHost.h"
#include "platform/Background.h"
#include "platform/UserDefaults.h"
#include "studio/MediaImporter.h"
#include "studio/Studio.h"
#include "workspace/IslandGeometry.h"
#include "workspace/WorkspacePieces.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace glimmet {

namespace {

// The workspace vessel: the stage with its bars, and the banners over them, laid out in at least the
// workspace's minimum frame, standing on the bottom edge.
class WorkspaceVessel final : public QWidget {
public:
    WorkspaceVessel(QWidget* content, QWidget* overlay) : m_content(content), m_overlay(overlay) {
        setAttribute(Qt::WA_TranslucentBackground);
        content->setParent(this);
        overlay->setParent(this);
        // Siblings stack in order, so the banners have to be raised to lie over the stage and its
        // bars.
        overlay->raise();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize minimum = islandGeometry::kWorkspaceMinimum.toSize();
        // While the vessel is smaller than the minimum, the content keeps its size and sticks out
        // at the top and the sides instead of being squeezed. With a minimum of, say, 600 by 400
        // in a vessel of 300 by 100, the area starts at (-150, -300).
        const QSize frame = size().expandedTo(minimum);
        const QRect area(QPoint((width() - frame.width()) / 2, height() - frame.height()), frame);
        m_content->setGeometry(area);
        m_overlay->setGeometry(area);
    }

private:
    QWidget* m_content;
    QWidget* m_overlay;
};

// The pill vessel: the pill in its exact frame at the bottom centre.
class PillVessel final : public QWidget {
public:
    explicit PillVessel(QWidget* pill) : m_pill(pill) {
        setAttribute(Qt::WA_TranslucentBackground);
        pill->setParent(this);
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const QSize frame = islandGeometry::kPillSize.toSize();
        // The pill does not stretch with the vessel: in one narrower than the pill, x turns
        // negative and both sides are cut alike.
        m_pill->setGeometry((width() - frame.width()) / 2, height() - frame.height(), frame.width(), frame.height());
    }

private:
    QWidget* m_pill;
};

// Opacity with a scale from 0.86 at the bottom centre coming in; gone at once going out.
ContentTransition workspaceEntrance(bool reduceMotion) {
    ContentTransition t = ContentTransition::opacity();
    // Under reduce motion the insertion stays the plain fade.
    if (!reduceMotion) t.insertion = {0.86, TransitionAnchor::bottom, 0, 0};
    t.removal = {1, TransitionAnchor::center, 0, 1};
    t.removalAnimation = Animation::none();
    return t;
}

// Whether a dropped file can be read, checked on a pool thread: a drop from a slow disk must not stall the
// island. The first unreadable file's failure, or none.
std::optional<Failure> firstUnreadable(const QStringList& paths) {
    for (const QString& path : paths) {
        // Opening is the whole check; nothing is read. O_NONBLOCK keeps a named pipe without a
        // writer from blocking the thread, and O_CLOEXEC keeps the descriptor out of programs
        // started meanwhile.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return MediaImporter::unreadable(errno, path);
        ::close(fd);
    }
    return std::nullopt;
}

}  // namespace

// The last page, the last phase and the speaking flag start from the controller's present values,
// so the hooks react to later changes and not to what was already so.
Workspace::Workspace(Studio& studio, QWidget* parent)
    : QWidget(parent),
      m_studio(studio),
      m_reduceMotion(!studio.animates()),
      m_lastPage(studio.page()),
      m_lastPhase(studio.phone().phase()) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);
    DarkToolTips::markDark(this);
    m_wasSpeaking = studio.editor() && studio.editor()->speaking();

    m_stageHost = new TransitionHost;
    m_header = workspacePieces::header(*this);
    m_bottomBar = workspacePieces::bottomBar(*this);
    m_banners = workspacePieces::statusBanners(*this);
    // The bars nest: the top edge wraps the stage host and the header, and the bottom edge wraps
    // that and the bottom bar. The banners are left out of this nest and go into the vessel as an
    // overlay.
    auto* topEdge = new SoftEdgeBar(Qt::TopEdge, m_stageHost, m_header);
    auto* bottomEdge = new SoftEdgeBar(Qt::BottomEdge, topEdge, m_bottomBar);
    m_stageArea = topEdge;
    m_bottomBand = bottomEdge->band();
    m_workspaceVessel = new WorkspaceVessel(bottomEdge, m_banners);
    m_vesselHost = new TransitionHost(this);

    // Whatever the state snapshot depends on has to reach refresh through a signal; a new input
    // without a connection here would show up only with the next unrelated change.
    for (auto signal :
         {&Studio::pageChanged, &Studio::shortcutsChanged, &Studio::revealCodeChanged, &Studio::pictureChanged,
          &Studio::editorChanged, &Studio::editorStateChanged, &Studio::liveTakeChanged, &Studio::liveTakeStateChanged,
          &Studio::voiceChanged, &Studio::sourcesChanged, &Studio::selectionChanged, &Studio::indexChanged,
          &Studio::pictureSizeChanged, &Studio::choosingDeviceForMovieChanged, &Studio::screenVisibleSizeChanged,
          &Studio::pillShelvedChanged, &Studio::pillCopiedChanged, &Studio::chordChanged, &Studio::copyModifierChanged})
        connect(&studio, signal, this, &Workspace::refresh);
    for (LivePreview* preview : {studio.phone().preview(), studio.usb().preview()})
        if (preview) connect(preview, &LivePreview::sizeChanged, this, &Workspace::refresh);
    // Slots run in the order they were connected, so a page change refreshes first and the hook's
    // own changes follow.
    connect(&studio, &Studio::pageChanged, this, &Workspace::pageHook);
    connect(&studio.phone(), &WirelessLink::stateChanged, this, &Workspace::phaseHook);
    connect(&studio, &Studio::showImportChanged, this, &Workspace::showImporter);
    connect(&studio.barSprings(), &BarSpringState::dockChanged, m_bottomBar, &QWidget::updateGeometry);

    // The clip of the open editor loads while the island shows, whichever canvas shows it.
    auto* loader = new ClipPlaybackLoader(this);
    // The cast gives null when no editor is open or when it is of another kind, and the loader is
    // then told so.
    const auto followEditor = [loader, &studio] { loader->setEditor(dynamic_cast<ClipEditor*>(studio.editor())); };
    connect(&studio, &Studio::editorChanged, loader, followEditor);
    followEditor();

    // Vessel and stage are chosen before the widget is first shown; the layout is not reported
    // yet.
    refresh();
}

Workspace::~Workspace() {
    // The vessel host owns each vessel it has shown; one the island never turned into has no owner yet.
    for (QWidget* vessel : {m_workspaceVessel, m_pillVessel})
        if (vessel && !vessel->parent()) delete vessel;
}

IslandLayout Workspace::initialLayout(const Studio& studio) {
    // Works without a workspace, so the fields that state() fills in from its members keep their
    // defaults.
    return islandGeometry::layout(WorkspaceState::read(studio));
}

WorkspaceState Workspace::state() const {
    // The controller knows neither whether the progress delay has passed nor the last media size;
    // both live here and are added to its snapshot.
    WorkspaceState s = WorkspaceState::read(m_studio);
    s.showScreenshotProgress = m_showScreenshotProgress;
    s.lastMediaSize = m_lastMediaSize;
    return s;
}

IslandLayout Workspace::layout() const { return islandGeometry::layout(state()); }

bool Workspace::shownNarrationHint() const {
    const UserDefaults* defaults = m_studio.defaults();
    // Without a defaults store the hint counts as shown for the life of this object only.
    return defaults ? defaults->value(kNarrationHintKey).toBool(false) : m_hintShownHere;
}

QWidget* Workspace::vessel() const { return m_vesselHost->content(); }
QWidget* Workspace::stage() const { return m_stageHost->content(); }

void Workspace::refresh() {
    // Hooks change the controller, which calls back in here; those changes are picked up by the next pass.
    m_dirty = true;
    // A nested call just leaves the dirty mark and returns, and the running loop makes another
    // pass. One change made by a hook thus costs two passes in a row, not a recursion halfway
    // through an update.
    if (m_refreshing) return;
    m_refreshing = true;
    while (m_dirty) {
        m_dirty = false;
        // Reads the controller directly because the hook may reset the progress flag that state()
        // adds.
        const bool taking = workspaceModes::takingScreenshot(WorkspaceState::read(m_studio));
        if (taking != m_wasTakingScreenshot) screenshotProgressHook(taking);
        // While there is no media the last size is kept. This has to come before state() is taken
        // below, or the layout would lag one pass behind.
        if (const auto media = mediaSize()) m_lastMediaSize = *media;
        narrationHintHook();

        const WorkspaceState s = state();
        updateVessel(workspaceModes::vesselMode(s));
        updateStage(workspaceModes::stageMode(s));
        updateInput(s);
        const IslandLayout now = islandGeometry::layout(s);
        if (m_displayed && m_reportedLayout != now) {
            // Recorded before the call, so that if the controller signals back, the next pass
            // finds the layout already reported.
            m_reportedLayout = now;
            m_studio.updateIslandGeometry(now);
        }
        // Sent on each pass, even when nothing here differs. A slot that called refresh each time
        // would keep the loop running.
        emit changed();
    }
    m_refreshing = false;
}

void Workspace::screenshotProgressHook(bool taking) {
    // A start and an end both begin by dropping the task and hiding the progress; only a start
    // sets a new delay.
    m_wasTakingScreenshot = taking;
    m_screenshotProgressTask.reset();
    m_showScreenshotProgress = false;
    if (!taking) return;
    m_screenshotProgressTask = m_studio.clock().after(kScreenshotProgressDelay, [this] {
        m_showScreenshotProgress = true;
        // A timer is no controller signal, so the flag would stay unseen without this call.
        refresh();
    });
}

void Workspace::narrationHintHook() {
    const bool speaking = m_studio.editor() && m_studio.editor()->speaking();
    // Acts on the change alone: refresh comes through here on each pass, and without the check a
    // narration would be handled again and again.
    if (speaking == m_wasSpeaking) return;
    m_wasSpeaking = speaking;
    if (!speaking || shownNarrationHint()) return;
    // Written before the toast, so the hint is never shown twice even if the toast is what fails.
    if (UserDefaults* defaults = m_studio.defaults()) defaults->setValue(kNarrationHintKey, true);
    // Stands in for the stored value when there is no defaults store.
    m_hintShownHere = true;
    m_studio.showToast(kNarrationHint);
}

void Workspace::pageHook() {
    if (m_studio.page() == m_lastPage) return;
    m_lastPage = m_studio.page();
    m_studio.cancelMemoPlayback();
    // A revealed code does not outlive the page it was shown on.
    m_studio.setRevealCode(false);
}

void Workspace::phaseHook() {
    const WirelessPhase phase = m_studio.phone().phase();
    // The link's signal covers more than the phase, and other changes must not hide the code.
    if (phase == m_lastPhase) return;
    m_lastPhase = phase;
    // While pairing runs over USB the code stays revealed as the wireless phase changes.
    if (!m_studio.pairingOverUSB()) m_studio.setRevealCode(false);
}

void Workspace::updateVessel(VesselMode mode) {
    // The mode is an optional that starts out empty and so equals no mode: the first call always
    // goes through.
    if (m_vesselMode == mode) return;
    const bool first = !m_vesselMode;
    m_vesselMode = mode;
    // The first frame shows the workspace: the pill is made when it is first wanted.
    if (mode == VesselMode::pill && !m_pillVessel) {
        m_pill = workspacePieces::pill(*this);
        m_pillVessel = new PillVessel(m_pill);
    }
    QWidget* shown = mode == VesselMode::workspace ? m_workspaceVessel : m_pillVessel;
    if (first) {
        m_vesselHost->setContent(shown, ContentTransition::opacity(), Animation::none());
        return;
    }
    if (mode == VesselMode::workspace) {
        // The first transition belongs to the vessel coming in, the second to the one going out.
        // Each vessel keeps its own in both directions, which is why the two swap places in the
        // other branch.
        m_vesselHost->setContent(shown, workspaceEntrance(m_reduceMotion),
                                 ContentTransition::controlReveal(m_reduceMotion),
                                 m_reduceMotion ? Animation::none() : Animation::island());
    } else {
        // To the pill nothing animates.
        m_vesselHost->setContent(shown, ContentTransition::controlReveal(m_reduceMotion),
                                 workspaceEntrance(m_reduceMotion), Animation::none());
    }
}

void Workspace::updateStage(StageMode mode) {
    // Stages are built anew for each mode, unlike the vessels, so an unchanged mode must return
    // here or the stage would lose its state on each refresh.
    if (m_stageMode == mode) return;
    const bool first = !m_stageMode;
    m_stageMode = mode;
    const ContentTransition transition =
        mode == StageMode::empty ? ContentTransition::opacity() : ContentTransition::islandMorph(m_reduceMotion);
    // The capture stage comes in without animation; other stages keep the controller's.
    const bool still = first || m_reduceMotion || mode == StageMode::editor || mode == StageMode::live;
    QWidget* previous = m_stageHost->setContent(workspacePieces::stage(mode, *this), transition,
                                                still ? Animation::none() : Animation::standard());
    // Deleted later, not at once: the change may have been set off from inside the old stage,
    // whose code is then still running.
    if (previous) previous->deleteLater();
}

void Workspace::updateInput(const WorkspaceState& s) {
    // The attribute covers a widget and its children, so the header goes quiet along with the
    // stage. The banners lie outside both areas and keep their clicks. Only the mouse is affected,
    // not the keyboard.
    m_stageArea->setAttribute(Qt::WA_TransparentForMouseEvents, !workspaceModes::stageTakesInput(s));
    m_bottomBand->setAttribute(Qt::WA_TransparentForMouseEvents, !workspaceModes::bottomBarTakesInput(s));
}

void Workspace::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show reports the layout that refresh has held back until now; later shows have
    // nothing to add, as refresh reports changes itself from here on.
    if (m_displayed) return;
    m_displayed = true;
    m_reportedLayout = layout();
    m_studio.updateIslandGeometry(*m_reportedLayout);
}

// The host is in no layout and has to be sized by hand.
void Workspace::resizeEvent(QResizeEvent*) { m_vesselHost->setGeometry(rect()); }

void Workspace::contextMenuEvent(QContextMenuEvent* event) {
    if (m_showMenu) m_showMenu(event->globalPos());
}

// Forgetting the pairing

void Workspace::askToForget() {
    // One question at a time: the flag is held from asking until the answer comes.
    if (m_confirmForget || m_studio.busy()) return;
    m_confirmForget = true;
    QPointer<Workspace> self(this);
    m_studio.alerts().ask(AlertRequest{kForgetTitle, kForgetMessage, {QStringLiteral("Cancel"), kForgetButton}},
                          [self](int button) {
                              // The answer may come after the workspace is gone.
                              if (!self) return;
                              self->m_confirmForget = false;
                              // Buttons count from 0 in the order given above, so 1 is the forget
                              // button and Cancel does nothing more.
                              if (button == 1) self->forget();
                          });
}

void Workspace::forget() { forgetPairing(m_studio, true); }

// Importing

void Workspace::showImporter() {
    // The controller's flag is what opens and closes the dialog: turning it off rejects one that
    // is open.
    if (!m_studio.showImport()) {
        if (m_importer) m_importer->reject();
        return;
    }
    // Asking again while the dialog is open must not put up a second one.
    if (m_importer) return;
    auto* importer = new QFileDialog(window());
    importer->setAttribute(Qt::WA_DeleteOnClose);
    // Our own dialog, so it is a child of the island and stays above it.
    importer->setOption(QFileDialog::DontUseNativeDialog);
    importer->setWindowFlag(Qt::WindowStaysOnTopHint);
    importer->setFileMode(QFileDialog::ExistingFiles);
    importer->setNameFilter(QStringLiteral("Images and movies (*.png *.PNG *.jpg *.JPG *.jpeg *.JPEG *.mp4 *.MP4)"));
    QPointer<Studio> studio(&m_studio);
    connect(importer, &QFileDialog::urlsSelected, this, [studio](const QList<QUrl>& urls) {
        if (studio) studio->importFiles(urls);
    });
    // Sent for a choice and a cancel alike, so the flag goes back to false either way and the next
    // request counts as a change.
    connect(importer, &QFileDialog::finished, this, [studio] {
        if (studio) studio->setShowImport(false);
    });
    m_importer = importer;
    // Returns at once, unlike exec(), and the outcome arrives through the signals above.
    importer->open();
}

bool Workspace::acceptsDrop(const QMimeData* data, const QObject* source) const {
    // A drag that started in this app (a gallery card, the pill) is never imported back into it.
    if (source) return false;
    // Text or image data without URLs is turned down, as the import works on files.
    if (!data || !data->hasUrls()) return false;
    return !m_studio.busy() && !m_studio.isNarrating();
}

bool Workspace::drop(const QMimeData* data, const QObject* source) {
    // Checked again at the drop, since a task or a narration may have begun during the drag. True
    // means that the drop was taken, not that its files were imported; that is decided later in
    // the background.
    if (!acceptsDrop(data, source)) return false;
    importDropped(MediaImporter::droppedUrls(*data));
    return true;
}

void Workspace::dragEnterEvent(QDragEnterEvent* event) {
    if (!acceptsDrop(event->mimeData(), event->source())) return event->ignore();
    // Copy is named outright, so that a source offering a move is not led to remove its file.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Workspace::dragMoveEvent(QDragMoveEvent* event) {
    // The answer can change while the pointer is over the island, so it is worked out on each
    // move.
    if (!acceptsDrop(event->mimeData(), event->source())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Workspace::dropEvent(QDropEvent* event) {
    if (!drop(event->mimeData(), event->source())) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void Workspace::importDropped(const QList<QUrl>& urls) {
    // Neither callback holds the workspace: an import goes on if it closes, and is dropped if the
    // controller is gone.
    QPointer<Studio> studio(&m_studio);
    // The background part gets its own list of paths and touches no widget or controller. An empty
    // list yields no failure, and the URLs then go on to the import as they are.
    runInBackground([paths = MediaImporter::localFiles(urls)] { return firstUnreadable(paths); },
                    [urls, studio](const std::optional<Failure>& failure) {
                        if (!studio) return;
                        // One unreadable file imports nothing of its drop.
                        if (failure) return studio->setInfo(failure->message);
                        studio->importFiles(urls);
                    });
}

}  // namespace glimmet
