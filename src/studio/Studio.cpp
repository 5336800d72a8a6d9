/*
 * Builds the controller, wires its sources to it and holds the setters and small derived values
 * that views read. The constructor takes over the sources, creates the shelf and shares the
 * shelf's writers, then relays source and shelf signals into the two broad ones, sourcesChanged
 * and selectionChanged. Work that needs the capture list waits in storeOpened. Sources call back
 * through plain function members, which the destructor has to reset. Most setters go through
 * assign, which stores and signals only a real change; the ones with more to do add it around that
 * call.
 */
#include "studio/Studio.h"

#include "devices/devicetool/DudodezevAzuze.h"
#include "platform/HotKeyRegistrar.h"
#include "platform/IslandShell.h"
#include "platform/Motion.h"
#include "platform/Pasteboard.h"
#include "platform/Alerts.h"
#include "platform/SafeName.h"
#include "platform/Screens.h"
#include "platform/UserDefaults.h"
#include "store/AppSettings.h"
#include "sharing/ShareShelf.h"
#include "store/SidecarWriter.h"

#include <QFileInfo>
#include <QJsonArray>

namespace glimmet {

Studio::Studio(StudioParts parts, QObject* parent)
    : QObject(parent),
      m_phone(std::move(parts.phone)),
      m_usb(std::move(parts.usb)),
      m_devBoost(std::move(parts.devBoost)),
      m_settings(parts.settings),
      m_defaults(parts.defaults),
      m_editing(std::move(parts.editing)),
      m_shell(std::move(parts.shell)),
      m_screens(std::move(parts.screens)),
      m_pasteboard(std::move(parts.pasteboard)),
      m_apps(std::move(parts.apps)),
      m_alerts(std::move(parts.alerts)),
      m_clock(std::move(parts.clock)),
      m_motion(std::move(parts.motion)),
      m_hotKeys(std::move(parts.hotKeys)) {
    // Asked of m_phone, since parts.phone was already moved from in the initialiser list.
    const QString folder = parts.storage.value_or(m_phone->folder());
    m_shelf = std::make_unique<ShareShelf>(
        folder, nullptr,
        parts.storeOpensWhenFirstUsed ? ThoughtShelf::Opening::whenFirstUsed : ThoughtShelf::Opening::background);
    // The wireless link, the USB side and the editors all write through the shelf's writers, so
    // the shelf has to exist before these three calls.
    m_phone->useStore(folder, m_shelf->writers());
    m_usb->useStore(m_shelf->writers());
    m_editing->useWriters(m_shelf->writers());

    if (m_defaults) {
        // A missing or unreadable saved chord leaves the default. The field is set directly, and
        // the hot key is not installed here.
        if (auto saved = Chord::fromJson(m_defaults->value(kOpenShortcutKey))) m_chord = *saved;
    }

    // Every source change may change what the views derive from it.
    connect(m_phone.get(), &WirelessLink::stateChanged, this, &Studio::sourcesChanged);
    connect(m_usb.get(), &UsbScreens::stateChanged, this, &Studio::sourcesChanged);
    connect(m_devBoost.get(), &DudodezevAzuze::capturingChanged, this, &Studio::sourcesChanged);
    connect(m_devBoost.get(), &DudodezevAzuze::devicesChanged, this, &Studio::sourcesChanged);
    connect(m_devBoost.get(), &DudodezevAzuze::selectedDeviceIDChanged, this, &Studio::sourcesChanged);
    // The note is looked up in the shelf by the selected id, so a change to the list can alter it
    // while the selection stays the same.
    connect(m_shelf.get(), &ThoughtShelf::thoughtsChanged, this, &Studio::selectionChanged);
    connect(this, &Studio::selectedChanged, this, &Studio::selectionChanged);
    connect(this, &Studio::indexChanged, this, &Studio::selectionChanged);
    connect(this, &Studio::pageChanged, this, &Studio::sourcesChanged);
    connect(this, &Studio::revealCodeChanged, this, &Studio::sourcesChanged);
    // Covers only the ink made with the controller; setStill repeats this connection for each ink
    // that replaces it.
    connect(m_still.get(), &Ink::marksChanged, this, &Studio::stillChanged);
    installCallbacks();
    // Reading a large manifest takes a while; nothing here waits for it.
    if (m_shelf->isOpen())
        storeOpened();
    else
        connect(m_shelf.get(), &ThoughtShelf::opened, this, &Studio::storeOpened, Qt::SingleShotConnection);
}

// Filing comes first because it may add captures to the draft, and draftID is asked only
// afterwards. A thought that was opened before the store was ready stays open.
void Studio::storeOpened() {
    fileUnfiledCaptures();
    if (m_openThoughtID.isNull()) setOpenThoughtID(draftID());
    // Covers the case where the attached work began before the store was open; an existing task
    // means that cleanup is already arranged.
    if (m_attachedWorkStarted && !m_cleanupTask) startAutomaticCleanup();
}

// The weak pointers turn null only in the QObject base destructor, after the members are
// destroyed. Without these resets, a source reporting during its own destruction would reach a
// half-destroyed controller.
Studio::~Studio() {
    // The callbacks hold the controller weakly; make sure none outlives it through a source.
    m_phone->onCapture = [](const QString&) {};
    m_phone->onChange = [] {};
    m_phone->onPairingRequest = [](bool) {};
    m_usb->onRecordingInterrupted = [] {};
    m_usb->onDevicesChanged = [] {};
    m_usb->knownPairedDevices = {};
    cancelPictureLoads();
    // Its reports come to this object; the editors write their last edits as they go, and tell no one.
    SidecarWriter::shared().finish();
    // Retired editors may still be here, as the queued call that frees them may not have run.
    for (const auto& retired : m_retiredEditors) retired->setChanged({});
    if (m_editor) m_editor->setChanged({});
}

// Retired editors are included because a replaced editor can still have a save on the way.
void Studio::landEditorSaves() {
    for (const auto& retired : m_retiredEditors) retired->landSaves();
    if (m_editor) m_editor->landSaves();
}

void Studio::installCallbacks() {
    QPointer<Studio> weak(this);
    m_phone->onPairingRequest = [weak](bool show) {
        if (weak) weak->phonePairingRequest(show);
    };
    m_phone->onCapture = [weak](const QString& file) {
        if (weak) weak->phoneCaptured(file);
    };
    m_phone->onChange = [weak] {
        if (weak) weak->phoneChanged();
    };
    m_usb->onRecordingInterrupted = [weak] {
        if (weak) weak->discardLiveTake();
    };
    // Asks the bridge anew on each call, so the USB side sees the current paired devices rather
    // than a copy from start-up.
    m_usb->knownPairedDevices = [weak] { return weak ? weak->m_devBoost->devices() : QList<PairedAppleDevice>{}; };
    m_usb->onDevicesChanged = [weak] {
        if (weak) weak->usbDevicesChanged();
    };
}

// A capture that arrived while the store could not be written was left in the Captures folder and its
// name kept in the user defaults; once the store opens writable it joins the draft.
void Studio::fileUnfiledCaptures() {
    // On a read-only shelf the remembered names stay untouched for a later opening.
    if (!m_defaults || m_shelf->readOnly()) return;
    const QJsonValue stored = m_defaults->value(kUnfiledCapturesKey);
    if (!stored.isArray()) return;
    // Names already in a thought are skipped, and each name filed below joins the set, so neither
    // a repeated entry nor a second run files a capture twice.
    QSet<QString> known;
    for (const Thought& thought : m_shelf->thoughts())
        for (const QString& name : thought.files) known.insert(name);
    QUuid draft = draftID();
    for (const QJsonValue& value : stored.toArray()) {
        const auto name = bareFileName(value.toString());
        if (!name || known.contains(*name)) continue;
        const auto path = m_shelf->fileURL(*name);
        if (!path || !QFileInfo(*path).isFile()) continue;
        // The returned id carries into the next round. With no draft and two files, the first
        // passes nullopt and the second passes the id the first one got, so both can land in the
        // same thought.
        draft = m_shelf->add(*path, draft.isNull() ? std::nullopt : std::optional<QUuid>(draft), ThoughtBucket::draft);
        known.insert(*name);
    }
    // The list goes only if the shelf is still writable and reports no issue after the adds.
    // Otherwise every name is kept, and the known set sorts out those already filed next time.
    // Names whose file has vanished are dropped along with the list.
    if (!m_shelf->readOnly() && m_shelf->issue().isEmpty()) m_defaults->remove(kUnfiledCapturesKey);
}

// Keeps the bare name, not the path, because fileUnfiledCaptures resolves it against the shelf's
// folder. A missing value reads as an empty array, and a name is stored once.
void Studio::rememberUnfiled(const QString& file) {
    if (!m_defaults) return;
    QJsonArray names = m_defaults->value(kUnfiledCapturesKey).toArray();
    const QString name = QFileInfo(file).fileName();
    if (!names.contains(name)) names.append(name);
    m_defaults->setValue(kUnfiledCapturesKey, names);
}

// Fields with observers: the observer runs on every assignment, also one that changes nothing.

void Studio::setPage(Page page) {
    // Read before assign overwrites it. Only leaving the pill page cancels the agent copy, and it
    // does so after pageChanged has gone out.
    const Page old = m_page;
    assign(m_page, page, &Studio::pageChanged);
    if (old == Page::pill && page != Page::pill) cancelAgentCopy();
}

void Studio::setWriting(bool writing) {
    const bool old = m_writing;
    assign(m_writing, writing, &Studio::writingChanged);
    // Ending the edit writes pending changes at once; setting false when it was already false does
    // not.
    if (old && !writing) m_shelf->flushPendingPersist();
}

void Studio::setShortcuts(bool shown) {
    assign(m_shortcuts, shown, &Studio::shortcutsChanged);
    // Runs even when the value did not change, so hiding an already hidden panel still clears the
    // highlight and ends chord recording.
    if (shown) {
        if (m_editor) m_editor->pause();
    } else {
        setHighlightedShortcut({});
        setChangingShortcut(false);
    }
}

void Studio::setRevealCode(bool reveal) {
    assign(m_revealCode, reveal, &Studio::revealCodeChanged);
    if (!reveal) m_automaticCode = false;
}

void Studio::setPicture(const QImage& picture) {
    // Compares cache keys instead of pixels, which is cheap for large bitmaps. Copies of one image
    // share a key; the same file decoded twice does not, and counts as a change.
    if (m_picture.cacheKey() == picture.cacheKey() && m_picture.isNull() == picture.isNull()) return;
    m_picture = picture;
    emit pictureChanged();
}

void Studio::setStill(QList<ClipTimeline::Mark> marks) {
    // A new ink is a new object: readers always hear of it. The old one goes once they have let go.
    m_still->disconnect(this);
    m_still->setParent(this);  // freed with the controller should the event loop not run again
    // The unique_ptr must give up ownership first, or the assignment below would delete the ink at
    // once under readers still holding its pointer.
    m_still.release()->deleteLater();
    m_still = std::make_unique<Ink>(true, std::move(marks));
    connect(m_still.get(), &Ink::marksChanged, this, &Studio::stillChanged);
    emit stillChanged();
}

void Studio::setEditor(std::unique_ptr<ClipEditorPort> editor) {
    // The old editor may be the one whose callback brought us here; let it finish first.
    if (m_editor) {
        m_retiredEditors.push_back(std::move(m_editor));
        // Two replacements in one turn queue two calls: the first frees both old editors, the
        // second finds the list empty. If the controller goes first, the call is dropped and the
        // vector frees them.
        QMetaObject::invokeMethod(
            this, [this] { m_retiredEditors.clear(); }, Qt::QueuedConnection);
    }
    m_editor = std::move(editor);
    if (m_editor) m_editor->onStateChange = [this] { emit editorStateChanged(); };
    emit editorChanged();
}

// Unlike setEditor, this destroys the old take immediately, so it must not be called from inside
// one of that take's own reports.
void Studio::setLiveTake(std::unique_ptr<LiveTakePort> take) {
    m_liveTake = std::move(take);
    if (m_liveTake) m_liveTake->onStateChange = [this] { emit liveTakeStateChanged(); };
    emit liveTakeChanged();
}

void Studio::setAgentIDs(const QSet<QUuid>& value) { assign(m_agentIDs, value, &Studio::agentIDsChanged); }
void Studio::setAgentPackage(std::optional<AgentPackage> package) {
    assign(m_agentPackage, std::move(package), &Studio::agentPackageChanged);
}
void Studio::setOpenThoughtID(const QUuid& value) { assign(m_openThoughtID, value, &Studio::openThoughtIDChanged); }
void Studio::setSelected(const QUuid& value) { assign(m_selected, value, &Studio::selectedChanged); }
void Studio::setPicked(const QSet<QUuid>& value) { assign(m_picked, value, &Studio::pickedChanged); }
// Stored as given, with no range check against the open thought's files.
void Studio::setIndex(int value) { assign(m_index, value, &Studio::indexChanged); }
void Studio::setPictureSize(const QSizeF& value) { assign(m_pictureSize, value, &Studio::pictureSizeChanged); }
void Studio::setCopyModifier(CopyModifier value) { assign(m_copyModifier, value, &Studio::copyModifierChanged); }
void Studio::setHighlightedShortcut(const QString& value) {
    assign(m_highlightedShortcut, value, &Studio::highlightedShortcutChanged);
}
void Studio::setChoosingDeviceForMovie(const std::optional<bool>& value) {
    assign(m_choosingDeviceForMovie, value, &Studio::choosingDeviceForMovieChanged);
}
void Studio::setShowImport(bool value) { assign(m_showImport, value, &Studio::showImportChanged); }
void Studio::setShowingOriginal(bool value) { assign(m_showingOriginal, value, &Studio::showingOriginalChanged); }
void Studio::setInfo(const QString& value) { assign(m_info, value, &Studio::infoChanged); }
void Studio::setShortcutIssue(const QString& value) { assign(m_shortcutIssue, value, &Studio::shortcutIssueChanged); }
void Studio::setSavedID(const QUuid& value) { assign(m_savedID, value, &Studio::savedIDChanged); }
void Studio::setSavedFile(const QString& value) { assign(m_savedFile, value, &Studio::savedFileChanged); }
void Studio::setPillPreparing(bool value) { assign(m_pillPreparing, value, &Studio::pillPreparingChanged); }
void Studio::setPillCopied(bool value) { assign(m_pillCopied, value, &Studio::pillCopiedChanged); }
void Studio::setPillShelved(bool value) { assign(m_pillShelved, value, &Studio::pillShelvedChanged); }
void Studio::setPillRetryCopy(bool value) { assign(m_pillRetryCopy, value, &Studio::pillRetryCopyChanged); }
void Studio::setChangingShortcut(bool value) { assign(m_changingShortcut, value, &Studio::changingShortcutChanged); }
// Changes only the value shown; registerChord is what installs the key and saves it.
void Studio::setChord(const Chord& value) { assign(m_chord, value, &Studio::chordChanged); }
void Studio::setScreenVisibleSize(const QSizeF& value) {
    assign(m_screenVisibleSize, value, &Studio::screenVisibleSizeChanged);
}
void Studio::setIslandSize(const QSizeF& value) { assign(m_islandSize, value, &Studio::islandSizeChanged); }

// Derived state.

bool Studio::busy() const { return captureBusy(sourceState()); }

// A recorder that is still starting counts too.
bool Studio::isNarrating() const { return m_voice && (m_voice->recording() || m_voice->starting()); }

bool Studio::recording() const { return recordingNow(sourceState()); }

// The first draft in shelf order, or a null id when there is none, which callers must test for.
QUuid Studio::draftID() const {
    for (const Thought& thought : m_shelf->thoughts())
        if (thought.bucket == ThoughtBucket::draft) return thought.id;
    return {};
}

QString Studio::note() const {
    if (m_selected.isNull()) return {};
    const auto thought = m_shelf->item(m_selected);
    return thought ? thought->note : QString();
}

// While recording, only the live take counts; an open editor's undo is not offered instead.
bool Studio::canUndoTakeMark() const {
    if (recording()) return m_liveTake && m_liveTake->canUndoMark();
    return m_editor && m_editor->canUndo();
}

// USB wins while it records; otherwise the answer is the wireless link's.
std::optional<double> Studio::recordingStartedAt() const {
    return m_usb->isRecording() ? m_usb->startedAt() : m_phone->startedAt();
}

// Without a motion seam, changes animate.
bool Studio::animates() const { return !(m_motion && m_motion->reduceMotion()); }

// Repeating the current text sends no signal but restarts its time. A toast at 0 s followed by
// another at 1 s leaves the second visible until 3.4 s.
void Studio::showToast(const QString& text) {
    if (m_toast != text) {
        m_toast = text;
        emit toastChanged();
    }
    QPointer<Studio> weak(this);
    // Replacing the handle cancels the previous timer: only the latest toast can hide itself.
    m_toastTask = m_clock->after(kToastSeconds, [weak, text] {
        if (!weak || weak->m_toast != text) return;
        weak->m_toast.clear();
        emit weak->toastChanged();
    });
}

// The show/hide shortcut: recording ends whatever follows; only a chord the desktop accepted is kept.
void Studio::registerChord(const Chord& chord) {
    setChangingShortcut(false);
    // Installing comes before anything is stored, so a refused chord leaves the previous one in
    // the field and in the defaults. Having no registrar counts as a refusal.
    if (m_hotKeys && m_hotKeys->install(chord.key, chord.carbon)) {
        setChord(chord);
        setShortcutIssue({});
        if (m_defaults) m_defaults->setValue(kOpenShortcutKey, chord.toJson());
    } else {
        setShortcutIssue(chord.shownLabel() + QStringLiteral(" is in use. Choose another shortcut."));
    }
}

}  // namespace glimmet
