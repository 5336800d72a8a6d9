/*
 * Builds the storage page of the settings and runs its cleanups. Each cleanup goes through
 * perform(), which locks the controls, measures the folder, runs the action, measures again and
 * turns the two summaries into a toast. The flag m_loading guards that cycle: it starts true,
 * measured() clears it, and the entry points return early while it is set. After a change of state
 * follow() brings the controls into line with the flag, the last summary and the stored retention.
 * The toast floats over the form's viewport, outside its layouts, so it is placed by hand.
 */
#include "settings/StorageSettingsPane.h"

#include "kit/Animator.h"
#include "kit/GlassActionButton.h"
#include "kit/WidgetTransition.h"
#include "platform/Alerts.h"
#include "settings/SettingsButton.h"
#include "settings/SettingsLinkButton.h"
#include "settings/SettingsPicker.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsRowLabel.h"
#include "settings/SettingsStyle.h"
#include "settings/SettingsText.h"
#include "settings/StorageChart.h"
#include "store/AppSettings.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QAccessible>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace glimmet {

namespace {

constexpr int kRowPadding = 12;
constexpr int kToastBottom = 18;

QString retentionTitle(CaptureRetention retention) {
    switch (retention) {
        case CaptureRetention::oneDay: return QStringLiteral("24 Hours");
        case CaptureRetention::sevenDays: return QStringLiteral("7 Days");
        case CaptureRetention::thirtyDays: return QStringLiteral("30 Days");
        case CaptureRetention::forever: return QStringLiteral("Forever");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

// The retention is read as the purge runs, so a choice made just now counts.
CleanupResult purgeExpired(Studio& studio, bool clearRenderCache) {
    ThoughtShelf& shelf = studio.shelf();
    const QUuid draft = studio.draftID();
    // A null draft ID means no draft is open, and it is passed on as nullopt rather than as an ID
    // to look for.
    CleanupResult result = shelf.purgeExpired(studio.settings().retention(), shelf.now(), clearRenderCache,
                                              draft.isNull() ? std::nullopt : std::optional<QUuid>(draft));
    // The purge may have removed thoughts the studio still has selected, so the selection is
    // synced before the result is handed back.
    studio.syncSelectionAfterCleanup();
    return result;
}

// Returns the row without a parent, so the caller has to put it in a group. The layout makes the
// button a child of the row, and the label's stretch of 1 gives it all the spare width.
QWidget* clearRow(const QString& title, const QString& description, QPushButton* button) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(16);
    line->addWidget(new SettingsRowLabel(title, std::nullopt, SettingsStatusBadge::Tone::neutral, description), 1);
    line->addWidget(button, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

StorageSettingsPane::StorageSettingsPane(Studio& studio, OpenFolder openFolder, QWidget* parent)
    : SettingsForm(parent),
      m_studio(studio),
      m_openFolder(std::move(openFolder)),
      m_chart(new StorageChart),
      m_cleanUp(new GlassActionButton(QStringLiteral("Clean Up Now"), GlimmetGlyph::reset, std::nullopt, std::nullopt,
                                      ActionEmphasis::prominent, true, true, std::nullopt)),
      m_retention(new SettingsPicker),
      m_clearShared(smallSettingsButton(QStringLiteral("Clear Shared & Trash…"), true)),
      m_clearAll(smallSettingsButton(QStringLiteral("Clear All…"), true)),
      m_toastTimer(new QTimer(this)) {
    auto* disk = new SettingsGroup(QStringLiteral("Captures on Disk"), GlimmetGlyph::shelf, kRowPadding);
    disk->addRow(m_chart);
    auto* actions = new QWidget;
    auto* actionLine = new QHBoxLayout(actions);
    actionLine->setContentsMargins(0, 0, 0, 0);
    auto* open = new SettingsLinkButton(QStringLiteral("Open Captures Folder"));
    actionLine->addWidget(open, 0, Qt::AlignVCenter);
    actionLine->addStretch();
    actionLine->addWidget(m_cleanUp, 0, Qt::AlignVCenter);
    disk->addRow(actions);
    addItem(disk);

    auto* cleanup = new SettingsGroup(QStringLiteral("Cleanup"), GlimmetGlyph::reset, kRowPadding);
    auto* keep = new QWidget;
    auto* keepColumn = new QVBoxLayout(keep);
    keepColumn->setContentsMargins(0, 0, 0, 0);
    keepColumn->setSpacing(10);
    auto* keepLine = new QHBoxLayout;
    keepLine->addWidget(
        new SettingsText(QStringLiteral("Keep Shared captures and exports"), SettingsStyle::body(QFont::Medium)));
    keepLine->addStretch();
    // The items follow the order of allCaptureRetentions(), because follow() selects by position
    // in that same list. The value travels as item data, which is what chooseRetention() reads
    // back.
    for (CaptureRetention retention : allCaptureRetentions())
        m_retention->addItem(retentionTitle(retention), QVariant::fromValue(retention));
    m_retention->setAccessibleName(QStringLiteral("Keep Shared captures and exports"));
    m_retention->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    keepLine->addWidget(m_retention);
    keepColumn->addLayout(keepLine);
    auto* explanation = new SettingsText(QStringLiteral("Glimmet checks for expired files at launch and every 6 hours. "
                                                        "Trash stays for 24 hours. Clean Up Now also clears finished "
                                                        "renders."),
                                         SettingsStyle::callout(), SettingsText::Tone::secondary);
    explanation->setWrapping(true);
    keepColumn->addWidget(explanation);
    cleanup->addRow(keep);
    addItem(cleanup);

    // Created here and not in the initialiser list, so it has to exist before the first follow(),
    // which uses it.
    m_delete = new SettingsGroup(QStringLiteral("Delete Permanently"), GlimmetGlyph::delete_, kRowPadding);
    m_delete->addRow(clearRow(QStringLiteral("Shared, Trash & cache"),
                              QStringLiteral("Includes exports. Keeps your Shelf and open draft."), m_clearShared));
    m_delete->addRow(
        clearRow(QStringLiteral("All captures"), QStringLiteral("Includes your Shelf and open draft."), m_clearAll));
    addItem(m_delete);

    connect(open, &SettingsLinkButton::clicked, this, &StorageSettingsPane::openCapturesFolder);
    connect(m_cleanUp, &GlassActionButton::clicked, this, &StorageSettingsPane::cleanUpNow);
    // Only the user's choice acts; filling or following the setting never purges.
    connect(m_retention, &QComboBox::activated, this, &StorageSettingsPane::chooseRetention);
    // The setting can also change from outside this picker, and the picker then has to show the
    // new value.
    connect(&studio.settings(), &AppSettings::retentionChanged, this, &StorageSettingsPane::follow);
    connect(m_clearShared, &QPushButton::clicked, this, &StorageSettingsPane::askToClearShared);
    connect(m_clearAll, &QPushButton::clicked, this, &StorageSettingsPane::askToClearAll);
    m_toastTimer->setSingleShot(true);
    connect(m_toastTimer, &QTimer::timeout, this, &StorageSettingsPane::hideToast);

    // Needs the filled picker and the delete group. As m_loading is still true, this call leaves
    // the controls disabled until the first measurement arrives.
    follow();
    // The first measurement is the pane's own: it is dropped if the pane goes first.
    studio.shelf().calculateStorage(this, [this](const StorageSummary& summary) { measured(summary); });
}

StorageSettingsPane::~StorageSettingsPane() = default;

// Looks at counts and files, not bytes, so zero-byte leftovers can still be cleared: no shared
// captures but one shared file is enough.
bool StorageSettingsPane::canClearShared(const StorageSummary& s) {
    return s.sharedCount > 0 || s.sharedFiles > 0 || s.trashCount > 0 || s.trashFiles > 0 || s.cacheCount > 0;
}

// Whatever the smaller clear could remove counts here too; a shelf capture or a draft alone is
// also enough.
bool StorageSettingsPane::canClearAll(const StorageSummary& s) {
    return canClearShared(s) || s.shelfCount != 0 || s.draftCount != 0;
}

// Does not check m_loading itself, so callers do that first. The action may run after the pane is
// gone and must not capture it; the callers here capture the studio pointer instead.
void StorageSettingsPane::perform(bool retentionChanged, std::function<CleanupResult()> action) {
    m_loading = true;
    follow();
    // The studio carries the operation through: a closed pane must not stop a clear halfway.
    QPointer<StorageSettingsPane> self(this);
    Studio* studio = &m_studio;
    studio->shelf().calculateStorage(studio, [self, studio, retentionChanged,
                                              action = std::move(action)](const StorageSummary& before) {
        // Runs between the two measurements, inside the first one's callback, so that the
        // difference between before and after belongs to this action.
        const CleanupResult result = action();
        studio->shelf().calculateStorage(studio, [self, before, result, retentionChanged](const StorageSummary& after) {
            if (!self) return;
            self->measured(after);
            self->showToast(storageToastFor(before, after, result, retentionChanged));
        });
    });
}

void StorageSettingsPane::cleanUpNow() {
    // The method is public, so disabling the button alone would not keep a second cleanup from
    // starting during the first.
    if (m_loading) return;
    Studio* studio = &m_studio;
    perform(false, [studio] { return purgeExpired(*studio, true); });
}

void StorageSettingsPane::chooseRetention(int index) {
    // An index outside the list carries no retention, and a choice made during a running operation
    // is ignored.
    if (m_loading || index < 0 || index >= m_retention->count()) return;
    // Stored before perform(), since purgeExpired() reads the setting when it runs. The purge gets
    // false for the render cache, which only Clean Up Now clears.
    m_studio.settings().setRetention(m_retention->itemData(index).value<CaptureRetention>());
    Studio* studio = &m_studio;
    perform(true, [studio] { return purgeExpired(*studio, false); });
}

void StorageSettingsPane::askToClearShared() {
    // Cancel comes first and the deleting button second, because askToClear() acts on button 1
    // alone. Each of the two questions has its own flag.
    askToClear(m_confirmClearShared,
               AlertRequest{QStringLiteral("Clear Shared, Trash & cache?"),
                            QStringLiteral("Permanently delete Shared captures, exports, Trash and cached files? Your "
                                           "Shelf and open draft will stay."),
                            {QStringLiteral("Cancel"), QStringLiteral("Clear Shared, Trash & Cache")}},
               &Studio::clearSharedStorage);
}

void StorageSettingsPane::askToClearAll() {
    askToClear(m_confirmClearAll,
               AlertRequest{QStringLiteral("Clear all captures?"),
                            QStringLiteral("This permanently deletes all captures, including your Shelf, open draft, "
                                           "Shared exports and Trash. This cannot be undone."),
                            {QStringLiteral("Cancel"), QStringLiteral("Clear Everything")}},
               &Studio::clearAllStorage);
}

// Asks once and clears only on a yes. The flag belongs to the pane and stays set while the
// question is open, so a second click does not stack another alert.
void StorageSettingsPane::askToClear(bool& asking, const AlertRequest& question, CleanupResult (Studio::*clear)()) {
    if (asking || m_loading) return;
    asking = true;
    QPointer<StorageSettingsPane> self(this);
    bool* flag = &asking;
    m_studio.alerts().ask(question, [self, flag, clear](int button) {
        // The flag pointer leads into the pane, so this check has to come before the write through
        // it.
        if (!self) return;
        *flag = false;
        Studio* studio = &self->m_studio;
        // Any other answer only lowers the flag, and the same question can then be asked again.
        if (button == 1) self->perform(false, [studio, clear] { return (studio->*clear)(); });
    });
}

void StorageSettingsPane::openCapturesFolder() {
    // An empty function counts as a failure and is tested first, since calling it would throw.
    // Nothing is measured here, so the toast is built directly and not by perform().
    if (!m_openFolder || !m_openFolder(m_studio.shelf().root())) {
        StorageToast toast;
        toast.message = kCaptureFolderUnopened;
        toast.failed = true;
        showToast(std::move(toast));
    }
}

// Ends both the pane's first measurement and each perform(). The flag drops before follow(), which
// would otherwise keep the controls disabled.
void StorageSettingsPane::measured(const StorageSummary& summary) {
    m_summary = summary;
    m_loading = false;
    m_chart->setSummary(summary);
    follow();
}

void StorageSettingsPane::showToast(StorageToast toast) {
    // A newer toast replaces the old one at once and gets its own full time; the old one morphs away.
    const bool reduce = Animator::shared()->reduceMotion();
    const Animation driving = reduce ? Animation::none() : Animation::island();
    // When leave() returns false the old view is deleted here. Otherwise it plays out its exit on
    // its own, while m_toastView moves on to the new one.
    if (m_toastView && !WidgetTransition::of(m_toastView)->leave(driving)) delete m_toastView;
    m_toast = std::move(toast);
    m_toastView = new StorageToastView(*m_toast, viewport());
    auto* transition = new WidgetTransition(m_toastView, ContentTransition::islandMorph(reduce), false);
    // Placed before it is shown, so it never appears at the viewport's corner first.
    placeToast();
    m_toastView->show();
    m_toastView->raise();
    transition->arrive(driving);
    // Lets a screen reader announce the toast without moving the focus to it; the view's
    // accessible name is the message.
    QAccessibleEvent alert(m_toastView.data(), QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
    // Starting a running timer restarts it, so the time left from an earlier toast cannot cut this
    // one short.
    m_toastTimer->start(m_toast->lifetimeMs());
    emit toastChanged();
}

void StorageSettingsPane::hideToast() {
    const Animation driving = Animator::shared()->reduceMotion() ? Animation::none() : Animation::island();
    if (m_toastView && !WidgetTransition::of(m_toastView)->leave(driving)) delete m_toastView;
    // The view may still be animating away. Letting go of it here keeps placeToast() from moving
    // it on a resize.
    m_toastView = nullptr;
    m_toast.reset();
    emit toastChanged();
}

void StorageSettingsPane::placeToast() {
    if (!m_toastView) return;
    const QSize size = m_toastView->sizeHint();
    const QRect area = viewport()->rect();
    // In a 600 by 400 viewport a toast of 274 by 54 lands at x 163 and y 328. Its height includes
    // 13 for the shadow, so the capsule itself ends 31 above the bottom edge.
    m_toastView->setGeometry((area.width() - size.width()) / 2, area.height() - kToastBottom - size.height(),
                             size.width(), size.height());
}

void StorageSettingsPane::resizeEvent(QResizeEvent* event) {
    SettingsForm::resizeEvent(event);
    placeToast();
}

// Safe to repeat, as it only reads state and sets controls.
void StorageSettingsPane::follow() {
    m_cleanUp->setLoading(m_loading);
    m_cleanUp->setEnabled(!m_loading);
    m_retention->setEnabled(!m_loading);
    const auto retentions = allCaptureRetentions();
    // A retention missing from the list gives -1, which leaves the picker with no selection.
    m_retention->setCurrentIndex(int(retentions.indexOf(m_studio.settings().retention())));
    // A disabled group also disables the buttons inside it, so the two lines below need to look
    // only at the summary and not at m_loading.
    m_delete->setEnabled(!m_loading);
    m_clearShared->setEnabled(canClearShared(m_summary));
    m_clearAll->setEnabled(canClearAll(m_summary));
}

}  // namespace glimmet
