#pragma once

#include "platform/Alerts.h"
#include "platform/Clock.h"
#include "platform/HotKeyRegistrar.h"
#include "platform/IslandShell.h"
#include "platform/Motion.h"
#include "platform/Pasteboard.h"
#include "platform/BarSpringState.h"
#include "platform/IslandLayout.h"
#include "platform/PlatformText.h"
#include "platform/RunningApps.h"
#include "platform/Result.h"
#include "platform/Screens.h"
#include "sharing/AgentPackage.h"
#include "store/CleanupResult.h"
#include "store/ClipTimeline.h"
#include "store/Ink.h"
#include "devices/devicetool/DudodezevAzuze.h"
#include "studio/Chord.h"
#include "studio/CommandRules.h"
#include "studio/EditingPorts.h"
#include "studio/KeyMapping.h"
#include "studio/KeyPress.h"
#include "studio/LiveSourceRules.h"
#include "studio/Page.h"
#include "studio/ShortcutRows.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace glimmet {

class AppSettings;
class MediaImporter;
class ShareShelf;
class ThoughtShelf;
class UserDefaults;
struct Thought;

// Everything the controller is built from. The sources are made by the caller in the order receiver,
// USB, devicectl bridge; the desktop seams are the real ones in the app and fakes in tests.
struct StudioParts {
    std::unique_ptr<WirelessLink> phone;
    std::unique_ptr<UsbScreens> usb;
    std::unique_ptr<DudodezevAzuze> devBoost;
    AppSettings* settings = nullptr;
    // The standard user defaults ("OpenShortcut", the unfiled-capture list).
    UserDefaults* defaults = nullptr;
    std::unique_ptr<EditingFactory> editing;
    std::unique_ptr<IslandShell> shell;
    std::unique_ptr<Screens> screens;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<RunningApps> apps;
    std::unique_ptr<Alerts> alerts;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Motion> motion;
    std::unique_ptr<HotKeyRegistrar> hotKeys;
    // The Captures folder; none: the receiver's default folder.
    std::optional<QString> storage;
    // The store reads its manifest on a thread of its own from the start; true: only once first used.
    bool storeOpensWhenFirstUsed = false;
};

// The one application controller: owns the sources, the capture store and the preferences, holds the
// page, selection and capture state every view reads, and runs every user command through action().
// Main thread only.
class Studio : public QObject {
    Q_OBJECT
    Q_PROPERTY(glimmet::Page page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool writing READ writing WRITE setWriting NOTIFY writingChanged)
    Q_PROPERTY(bool shortcuts READ shortcuts WRITE setShortcuts NOTIFY shortcutsChanged)
    Q_PROPERTY(bool revealCode READ revealCode WRITE setRevealCode NOTIFY revealCodeChanged)
    Q_PROPERTY(QImage picture READ picture NOTIFY pictureChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool hasEditor READ hasEditor NOTIFY editorChanged)
    Q_PROPERTY(bool hasLiveTake READ hasLiveTake NOTIFY liveTakeChanged)
    Q_PROPERTY(bool hasVoice READ hasVoice NOTIFY voiceChanged)
    Q_PROPERTY(glimmet::Ink* still READ stillInk NOTIFY stillChanged)
    Q_PROPERTY(int stillMarkCount READ stillMarkCount NOTIFY stillChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY sourcesChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY sourcesChanged)
    Q_PROPERTY(bool isNarrating READ isNarrating NOTIFY voiceChanged)
    Q_PROPERTY(bool companionLive READ companionLive NOTIFY sourcesChanged)
    Q_PROPERTY(bool usingUSB READ usingUSB NOTIFY sourcesChanged)
    Q_PROPERTY(bool pairingOverUSB READ pairingOverUSB NOTIFY sourcesChanged)
    Q_PROPERTY(bool canCapture READ canCapture NOTIFY sourcesChanged)
    Q_PROPERTY(QString currentFile READ currentFile NOTIFY selectionChanged)
    Q_PROPERTY(QString note READ note NOTIFY selectionChanged)
    Q_PROPERTY(QSet<QUuid> agentIDs READ agentIDs WRITE setAgentIDs NOTIFY agentIDsChanged)
    Q_PROPERTY(QUuid openThoughtID READ openThoughtID WRITE setOpenThoughtID NOTIFY openThoughtIDChanged)
    Q_PROPERTY(QUuid selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(QSet<QUuid> picked READ picked WRITE setPicked NOTIFY pickedChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QSizeF pictureSize READ pictureSize WRITE setPictureSize NOTIFY pictureSizeChanged)
    Q_PROPERTY(glimmet::CopyModifier copyModifier READ copyModifier WRITE setCopyModifier NOTIFY copyModifierChanged)
    Q_PROPERTY(QString highlightedShortcut READ highlightedShortcut WRITE setHighlightedShortcut NOTIFY
                   highlightedShortcutChanged)
    Q_PROPERTY(std::optional<bool> choosingDeviceForMovie READ choosingDeviceForMovie WRITE setChoosingDeviceForMovie
                   NOTIFY choosingDeviceForMovieChanged)
    Q_PROPERTY(bool showImport READ showImport WRITE setShowImport NOTIFY showImportChanged)
    Q_PROPERTY(bool showingOriginal READ showingOriginal WRITE setShowingOriginal NOTIFY showingOriginalChanged)
    Q_PROPERTY(QString info READ info WRITE setInfo NOTIFY infoChanged)
    Q_PROPERTY(QString shortcutIssue READ shortcutIssue WRITE setShortcutIssue NOTIFY shortcutIssueChanged)
    Q_PROPERTY(QUuid savedID READ savedID WRITE setSavedID NOTIFY savedIDChanged)
    Q_PROPERTY(QString savedFile READ savedFile WRITE setSavedFile NOTIFY savedFileChanged)
    Q_PROPERTY(bool pillPreparing READ pillPreparing WRITE setPillPreparing NOTIFY pillPreparingChanged)
    Q_PROPERTY(bool pillCopied READ pillCopied WRITE setPillCopied NOTIFY pillCopiedChanged)
    Q_PROPERTY(bool pillShelved READ pillShelved WRITE setPillShelved NOTIFY pillShelvedChanged)
    Q_PROPERTY(bool pillRetryCopy READ pillRetryCopy WRITE setPillRetryCopy NOTIFY pillRetryCopyChanged)
    Q_PROPERTY(bool pillHovered READ pillHovered WRITE setPillHovered NOTIFY pillHoveredChanged)
    Q_PROPERTY(bool changingShortcut READ changingShortcut WRITE setChangingShortcut NOTIFY changingShortcutChanged)
    Q_PROPERTY(glimmet::Chord chord READ chord WRITE setChord NOTIFY chordChanged)
    Q_PROPERTY(
        QSizeF screenVisibleSize READ screenVisibleSize WRITE setScreenVisibleSize NOTIFY screenVisibleSizeChanged)
    Q_PROPERTY(QSizeF islandSize READ islandSize WRITE setIslandSize NOTIFY islandSizeChanged)

public:
    static inline const QString kOpenShortcutKey = QStringLiteral("OpenShortcut");
    static inline const QString kUnfiledCapturesKey = QStringLiteral("UnfiledCaptures");
    static inline const QString kNothingConnected =
        QStringLiteral("Connect your iPhone over USB or Wi-Fi to add more captures.");
    // Sidecars from this size on are read off the main thread.
    static constexpr qint64 kSidecarReadInline = 256 * 1024;
    static inline const QString kSidecarUnreadable = QStringLiteral("Can’t read saved marks.");
    static inline const QString kTakeNotSaved =
        QStringLiteral("Saved the original video, but couldn’t save your narration and marks. Check disk space.");
    static inline const QString kUnfiledCapture = QStringLiteral(
        "The shelf is read-only, so this capture stays in Captures. It joins your drafts at the next launch.");
    static inline const QString kMemoUnplayable = QStringLiteral("Couldn’t play this voice memo.");
    static inline const QString kDrawingNotSaved = QStringLiteral("Your drawing couldn’t be saved.");
    static inline const QString kNarrationRemoved = QStringLiteral("Narration removed");
    static constexpr double kMemoPollSeconds = 0.05;
    static inline const QString kChordUnusable =
        platformText(QStringLiteral("Include ⌘, ⌥ or ⌃ with a letter, number or Space."));
    static constexpr double kToastSeconds = 2.4;
    static constexpr double kShiftPreviewSeconds = 0.15;
    static constexpr double kPillAutoHideSeconds = 5;

    explicit Studio(StudioParts parts, QObject* parent = nullptr);
    ~Studio() override;

    // Owned components.
    WirelessLink& phone() const { return *m_phone; }
    UsbScreens& usb() const { return *m_usb; }
    DudodezevAzuze& devBoost() const { return *m_devBoost; }
    ThoughtShelf& shelf() const;
    ShareShelf& sharing() const { return *m_shelf; }
    AppSettings& settings() const { return *m_settings; }
    IslandShell& shell() const { return *m_shell; }
    Clock& clock() const { return *m_clock; }
    Alerts& alerts() const { return *m_alerts; }
    // The standard user defaults; none in a controller built without them.
    UserDefaults* defaults() const { return m_defaults; }

    // Fields with observers.
    Page page() const { return m_page; }
    void setPage(Page page);
    bool writing() const { return m_writing; }
    void setWriting(bool writing);
    bool shortcuts() const { return m_shortcuts; }
    void setShortcuts(bool shown);
    bool revealCode() const { return m_revealCode; }
    void setRevealCode(bool reveal);

    const QSet<QUuid>& agentIDs() const { return m_agentIDs; }
    void setAgentIDs(const QSet<QUuid>& value);
    // The package of the current copy for an agent, once it is built; what the pill drags out.
    const std::optional<AgentPackage>& agentPackage() const { return m_agentPackage; }
    // Building the package failed (rather than a built package not reaching the pasteboard).
    bool agentCopyFailed() const { return !m_agentIDs.isEmpty() && m_pillRetryCopy && !m_agentPackage; }
    const QUuid& openThoughtID() const { return m_openThoughtID; }
    void setOpenThoughtID(const QUuid& value);
    const QUuid& selected() const { return m_selected; }
    void setSelected(const QUuid& value);
    const QSet<QUuid>& picked() const { return m_picked; }
    void setPicked(const QSet<QUuid>& value);
    int index() const { return m_index; }
    void setIndex(int value);
    const QSizeF& pictureSize() const { return m_pictureSize; }
    void setPictureSize(const QSizeF& value);
    CopyModifier copyModifier() const { return m_copyModifier; }
    void setCopyModifier(CopyModifier value);
    const QString& highlightedShortcut() const { return m_highlightedShortcut; }
    void setHighlightedShortcut(const QString& value);
    const std::optional<bool>& choosingDeviceForMovie() const { return m_choosingDeviceForMovie; }
    void setChoosingDeviceForMovie(const std::optional<bool>& value);
    bool showImport() const { return m_showImport; }
    void setShowImport(bool value);
    bool showingOriginal() const { return m_showingOriginal; }
    void setShowingOriginal(bool value);
    const QString& info() const { return m_info; }
    void setInfo(const QString& value);
    const QString& shortcutIssue() const { return m_shortcutIssue; }
    void setShortcutIssue(const QString& value);
    const QUuid& savedID() const { return m_savedID; }
    void setSavedID(const QUuid& value);
    const QString& savedFile() const { return m_savedFile; }
    void setSavedFile(const QString& value);
    bool pillPreparing() const { return m_pillPreparing; }
    void setPillPreparing(bool value);
    bool pillCopied() const { return m_pillCopied; }
    void setPillCopied(bool value);
    bool pillShelved() const { return m_pillShelved; }
    void setPillShelved(bool value);
    bool pillRetryCopy() const { return m_pillRetryCopy; }
    void setPillRetryCopy(bool value);
    bool pillHovered() const { return m_pillHovered; }
    void setPillHovered(bool value);
    bool changingShortcut() const { return m_changingShortcut; }
    void setChangingShortcut(bool value);
    const Chord& chord() const { return m_chord; }
    void setChord(const Chord& value);
    const QSizeF& screenVisibleSize() const { return m_screenVisibleSize; }
    void setScreenVisibleSize(const QSizeF& value);
    const QSizeF& islandSize() const { return m_islandSize; }
    void setIslandSize(const QSizeF& value);

    const QImage& picture() const { return m_picture; }
    const QString& toast() const { return m_toast; }
    ClipEditorPort* editor() const { return m_editor.get(); }
    bool hasEditor() const { return m_editor != nullptr; }
    LiveTakePort* liveTake() const { return m_liveTake.get(); }
    bool hasLiveTake() const { return m_liveTake != nullptr; }
    NarrationPort* voice() const { return m_voice.get(); }
    bool hasVoice() const { return m_voice != nullptr; }
    // The ink the live overlays draw into: the live take's during a device recording, the editor's
    // while it narrates, else none. Read again on liveTakeChanged, editorStateChanged and sourcesChanged.
    Ink* takeInk() const;
    // The ink of the still shown in the editor; replaced by every load, announced by stillChanged.
    Ink& still() const { return *m_still; }
    Ink* stillInk() const { return m_still.get(); }
    int stillMarkCount() const { return static_cast<int>(m_still->marks().size()); }
    bool stillCanUndo() const { return m_still->canUndo(); }

    // Derived state.
    bool busy() const;
    bool isNarrating() const;
    bool recording() const;
    bool inGallery() const { return isGalleryPage(m_page); }
    QUuid draftID() const;
    QString note() const;
    bool canUndoTakeMark() const;
    std::optional<double> recordingStartedAt() const;

    // Live sources.
    bool companionLive() const;
    bool usingUSB() const;
    QList<LiveSource> liveSources() const;
    std::optional<Thought> liveStack() const;
    bool pairingOverUSB() const;
    bool canCapture() const;
    void selectLiveSource(const LiveSource& source);
    void cycleLiveSource();
    void updatePreview();
    void suspendPreview();
    void launchCompanionFromMac(bool silent);
    void chooseUSBDevice(const QString& id);
    void chooseWirelessDevice(const QString& id);

    // Commands and keys.
    void action(const QString& id);
    // The island's key handling: true when the event is consumed.
    bool key(const KeyPress& press);
    bool handleShortcut(const KeyPress& press);
    void previewModifier(unsigned modifiers);
    void updateModifierFlags(unsigned modifiers);
    void showToast(const QString& text);
    // The keyboard help panel: its rows for the current state, and running one.
    QList<ShortcutItem> shortcutItems() const;
    void runShortcut(const QString& id);
    void registerChord(const Chord& chord);

    // Captures.
    void capture(bool movie);
    void stopUSBRecording();
    void cancelAndHide();

    // Opening captures.
    void open(const QUuid& id, bool last, int at);
    void selectCapture(int index);
    QString currentFile() const;
    std::optional<Thought> openThought() const;
    // Writes the open still's marks to its sidecar after a stroke; a failure shows in `info`.
    void saveInk();

    // Navigation and selection.
    QList<Thought> displayed() const;
    QSet<QUuid> ids() const;
    void browse(Page page);
    void home();
    void closeShelf();
    void cycleGallery(int step);
    void move(int step, bool clamp, bool extend);
    void selectCard(const QUuid& id, bool extend, bool toggle);
    void selectAllInShelf();

    // Shelf operations.
    bool editingDraft() const;
    void saveToShelf();
    void discardDraft();
    void removeCapture(int index);
    void deleteThoughts(const QSet<QUuid>& ids);
    void emptyTrash();
    void schedulePillAutoHide();

    // Copying and the capture-result pill.
    QSet<QUuid> copyTargets() const;
    bool hasMarks(const QSet<QUuid>& ids) const;
    bool canCopy() const;
    QString editorCopyLabel() const;
    QString defaultCopyLabel() const;
    QString copyButtonLabel() const;
    // Copies the targets (none: the copy targets), moves them to the shared bucket and shows the pill.
    void shareAndCollapse(const std::optional<QSet<QUuid>>& targets, bool reactivatePrevious, bool alternate);
    // The pill's click: copy its thought again while it offers a retry, otherwise reopen it.
    void copyPillThought();
    void reopenPillThought();
    // One capture of the open stack, alone; the thought stays where it is.
    void copySingleCapture(int index);

    // Island presentation.
    void show();
    void hideCompletely(bool resetToHome, bool reactivatePrevious);
    void toggle();
    void reclaimKeyIfVisible();
    void disconnect();

    // Island window and application lifecycle.
    BarSpringState& barSprings() const { return *m_barSprings; }
    // Builds the island once and attaches it; the first attach starts the hot key and the device work.
    void ensureIslandPanel();
    void attach();
    // The first attach's hot key and device work, once the island's first frame is up.
    void startAttachedWork();
    bool opened() const { return m_opened; }
    // The workspace's computed layout: remembered as the island size and handed to the shell.
    void updateIslandGeometry(const IslandLayout& layout);
    // Ends the app, asking first while a capture is busy; terminateRequested asks the app to exit.
    void quit();
    // What every termination runs: a running narration is finished, a waiting manifest write done and
    // the thoughts of the deletion undo window deleted for good.
    void willTerminate();
    void stopVoice();
    void revealInFinder();
    // Asks for the settings window at a pane ("general", "shortcuts"); see settingsRequested.
    void openSettings(const QString& section);

    // Automatic cleanup (started once by the first attach) and the Storage pane's clearing.
    void startAutomaticCleanup();
    void syncSelectionAfterCleanup();
    CleanupResult clearSharedStorage();
    CleanupResult clearAllStorage();

    // Files dropped on the island or chosen in the importer become captures of the draft. The copies
    // run off the main thread; a failure stops the import there and shows in `info`.
    void importFiles(const QList<QUrl>& files);

    // Whether state changes should animate (the desktop's reduced-motion choice).
    bool animates() const;

    // The voice memo of the open thought is playing; cancelling stops it.
    bool memoPlaying() const { return m_memoPlayback != nullptr; }
    void cancelMemoPlayback() {
        if (!m_memoPlayback) return;
        m_memoPlayback.reset();
        emit memoPlaybackChanged();
    }

signals:
    void pageChanged();
    void writingChanged();
    void shortcutsChanged();
    void revealCodeChanged();
    void pictureChanged();
    void toastChanged();
    void editorChanged();
    // A value the views read of the open editor or the live take changed.
    void editorStateChanged();
    void liveTakeChanged();
    void liveTakeStateChanged();
    void voiceChanged();
    void memoPlaybackChanged();
    void stillChanged();
    // Any value derived from the sources may have changed.
    void sourcesChanged();
    // The open capture or the selection's thought may have changed.
    void selectionChanged();
    void agentIDsChanged();
    void agentPackageChanged();
    void openThoughtIDChanged();
    void selectedChanged();
    void pickedChanged();
    void indexChanged();
    void pictureSizeChanged();
    void copyModifierChanged();
    void highlightedShortcutChanged();
    void choosingDeviceForMovieChanged();
    void showImportChanged();
    void showingOriginalChanged();
    void infoChanged();
    void shortcutIssueChanged();
    void savedIDChanged();
    void savedFileChanged();
    void pillPreparingChanged();
    void pillCopiedChanged();
    void pillShelvedChanged();
    void pillRetryCopyChanged();
    void pillHoveredChanged();
    void changingShortcutChanged();
    void chordChanged();
    void screenVisibleSizeChanged();
    void islandSizeChanged();
    // The island asks the shell for the settings window at a pane ("general", "shortcuts").
    void settingsRequested(const QString& section);
    // quit() has done its work; the application should exit now.
    void terminateRequested();
    void revealRequested();

private:
    struct WorkspaceMemory {
        Page page = Page::home;
        QUuid id;
        int index = 0;
    };
    struct GalleryMemory {
        Page page = Page::shelf;
        QSet<QUuid> selection;
    };

    template <typename T>
    void assign(T& field, const T& value, void (Studio::*changed)()) {
        if (field == value) return;
        field = value;
        emit(this->*changed)();
    }

    void installCallbacks();
    // Island presentation.
    void activateAndFocus();
    void restartDeviceWork();
    void fileUnfiledCaptures();
    // What launch asks of the store, done once its list is in.
    void storeOpened();
    SourceState sourceState() const;
    CommandContext commandContext() const;
    KeyContext keyContext() const;
    void perform(const Command& command);
    void runKeyStep(const KeyStep& step, const KeyPress& press);

    // Captures.
    void openDeviceChooser(bool movie);
    void resetForCapture();
    void prepareCapture();
    void captureFromUSB(bool movie);
    void captureFromDeviceTool();
    void captureFromCompanion(bool movie);
    QString newCaptureFile(const QString& extension) const;
    void discardLiveTake();
    void setLiveTake(std::unique_ptr<LiveTakePort> take);
    void accept(const QString& file);
    void rememberUnfiled(const QString& file);
    void phonePairingRequest(bool show);
    void phoneCaptured(const QString& file);
    void phoneChanged();
    void usbDevicesChanged();

    // Opening.
    void loadMedia();
    void showMedia(const QString& file, const Result<ClipTimeline>& timeline);
    void loadStillPicture(const QString& file);
    std::unique_ptr<ClipEditorPort> makeEditor(const QString& file, const ClipTimeline& timeline);
    void prefetchAdjacentStills();
    void setEditor(std::unique_ptr<ClipEditorPort> editor);
    // Runs the reports of every save the editors have on the way, once they are written.
    void landEditorSaves();
    void setPicture(const QImage& picture);
    void setStill(QList<ClipTimeline::Mark> marks);
    void cancelPictureLoads();

    // Navigation.
    void leaveEditor();
    void goBack();
    void switchView(bool backwards);
    void applyStoreUndo();

    // Operations of the narration, sharing and shelf flows that the dispatcher reaches.
    void cancelVoice();
    void talk();
    void removeNarration();
    void playMemo();
    void setVoice(std::unique_ptr<NarrationPort> voice);
    // Clears `voice` after copying its issue to `info`; safe inside the recorder's own report.
    void dropVoice();
    void memoPlaybackEnded(const ScheduledCall* playback);
    void shareAndCollapse(bool alternate);
    void writeSingleFile(int index, const QUuid& of);
    void collapseForPill();
    // Builds the agent package for `agentIDs` once their renders are done and puts it on the
    // pasteboard unless something else was copied meanwhile; a newer start cancels the older.
    void prepareAgentCopy();
    // Stops the preparation, silently, and forgets the agent copy.
    void cancelAgentCopy();
    void setAgentPackage(std::optional<AgentPackage> package);
    Result<void> writeAgentPackage(const AgentPackage& package, bool noteAsPlainText);
    QUuid firstInStoreOrder(const QSet<QUuid>& ids) const;
    void moveShortcut(int step);
    void runHighlightedShortcut();

    // Owned components.
    std::unique_ptr<WirelessLink> m_phone;
    std::unique_ptr<UsbScreens> m_usb;
    std::unique_ptr<DudodezevAzuze> m_devBoost;
    std::unique_ptr<ShareShelf> m_shelf;
    AppSettings* m_settings = nullptr;
    UserDefaults* m_defaults = nullptr;
    std::unique_ptr<EditingFactory> m_editing;
    std::unique_ptr<IslandShell> m_shell;
    std::unique_ptr<Screens> m_screens;
    std::unique_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<RunningApps> m_apps;
    std::unique_ptr<Alerts> m_alerts;
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<Motion> m_motion;
    std::unique_ptr<HotKeyRegistrar> m_hotKeys;
    std::unique_ptr<BarSpringState> m_barSprings = std::make_unique<BarSpringState>();

    Page m_page = Page::home;
    std::optional<WorkspaceMemory> m_workspaceBeforeGallery;
    std::optional<GalleryMemory> m_galleryBeforeEditor;
    QUuid m_selectionAnchor;
    std::function<void()> m_pendingDismissReset;
    std::unique_ptr<ScheduledCall> m_cleanupTask;
    std::shared_ptr<MediaImporter> m_importer;
    QImage m_picture;
    std::shared_ptr<std::atomic_bool> m_pictureLoadTask;
    std::shared_ptr<std::atomic_bool> m_prefetchTask;
    std::shared_ptr<std::atomic_bool> m_timelineLoadTask;
    std::unique_ptr<Ink> m_still = std::make_unique<Ink>(true);
    std::unique_ptr<ClipEditorPort> m_editor;
    std::vector<std::unique_ptr<ClipEditorPort>> m_retiredEditors;
    bool m_writing = false;
    bool m_shortcuts = false;
    bool m_automaticCode = false;
    bool m_revealCode = false;
    std::unique_ptr<ScheduledCall> m_memoPlayback;
    QString m_toast;
    std::unique_ptr<ScheduledCall> m_toastTask;
    std::unique_ptr<NarrationPort> m_voice;
    std::vector<std::unique_ptr<NarrationPort>> m_retiredVoices;
    std::unique_ptr<LiveTakePort> m_liveTake;
    std::unique_ptr<ScheduledCall> m_pillAutoHideTask;
    bool m_awaitingPhone = false;
    bool m_discardPendingCapture = false;
    bool m_hiddenDuringCapture = false;
    bool m_preferUSBOverCompanion = false;
    bool m_wasCompanionLive = false;
    QUuid m_addTo;
    bool m_opened = false;
    // The first attach's work has run (it waits for the island's first frame; listening again waits for it
    // too); a quit before that drops it.
    bool m_attachedWorkStarted = false;
    bool m_ended = false;
    bool m_askingToQuit = false;
    std::optional<RunningApp> m_previousApp;
    std::unique_ptr<ScheduledCall> m_pendingShift;
    QSet<QUuid> m_agentIDs{};
    std::optional<AgentPackage> m_agentPackage;
    struct AgentCopyTask;
    std::shared_ptr<AgentCopyTask> m_agentTask;
    QUuid m_openThoughtID{};
    QUuid m_selected{};
    QSet<QUuid> m_picked{};
    int m_index{0};
    QSizeF m_pictureSize{};
    CopyModifier m_copyModifier{CopyModifier::none};
    QString m_highlightedShortcut{};
    std::optional<bool> m_choosingDeviceForMovie{};
    bool m_showImport{false};
    bool m_showingOriginal{false};
    QString m_info{};
    QString m_shortcutIssue{};
    QUuid m_savedID{};
    QString m_savedFile{};
    bool m_pillPreparing{false};
    bool m_pillCopied{false};
    bool m_pillShelved{false};
    bool m_pillRetryCopy{false};
    bool m_pillHovered{false};
    bool m_changingShortcut{false};
    Chord m_chord{};
    QSizeF m_screenVisibleSize{1280, 800};
    QSizeF m_islandSize{356, 386};
};

}  // namespace glimmet
