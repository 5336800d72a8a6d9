/*
 * Removes captures by age, by shared state or altogether, then repairs the studio's references so
 * that none points at a removed thought. The scheduled and the shared cleanup hand the shelf the
 * current draft's id and finish in syncSelectionAfterCleanup. Clearing everything resets each
 * reference directly, since no thought remains to fall back on.
 */
#include "studio/Studio.h"

#include "store/AppSettings.h"
#include "sharing/ShareShelf.h"
#include "studio/CleanupSchedule.h"
#include "studio/CleanupSelection.h"

namespace glimmet {

namespace {

std::optional<QUuid> optionalID(const QUuid& id) { return id.isNull() ? std::nullopt : std::optional<QUuid>(id); }

}  // namespace

// The schedule is given a test that holds only while the studio is neither busy nor narrating.
// finished is called after the selection has been repaired, so a run counts as done only once the
// page matches the shelf.
void Studio::startAutomaticCleanup() {
    m_cleanupTask.reset();
    QPointer<Studio> weak(this);
    auto schedule = std::make_unique<CleanupSchedule>(
        *m_clock, [weak] { return weak && !weak->busy() && !weak->isNarrating(); },
        [weak](std::function<void()> finished) {
            if (!weak) return;
            Studio& s = *weak;
            s.m_shelf->purgeExpiredInBackground(s.m_settings->retention(), s.m_clock->date(), false,
                                                optionalID(s.draftID()),
                                                [weak, finished = std::move(finished)](const CleanupResult&) {
                                                    if (!weak) return;
                                                    weak->syncSelectionAfterCleanup();
                                                    finished();
                                                });
        });
    schedule->start();
    m_cleanupTask = std::move(schedule);
}

// A removed open thought is replaced by the draft, and an editor that was showing it goes home.
// The selection, picks and page are recomputed together from the thoughts still displayed, and
// only in a gallery.
void Studio::syncSelectionAfterCleanup() {
    if (!m_openThoughtID.isNull() && !m_shelf->item(m_openThoughtID)) {
        setOpenThoughtID(draftID());
        m_galleryBeforeEditor.reset();
        if (m_page == Page::editor) home();
    }
    if (!inGallery()) return;
    QList<QUuid> shown;
    for (const Thought& thought : displayed()) shown.append(thought.id);
    const CleanupSelection outcome = selectionAfterCleanup(m_page, shown, m_selected, m_picked);
    setSelected(outcome.selected);
    setPicked(outcome.picked);
    setPage(outcome.page);
    if (m_page == Page::home) updatePreview();
}

CleanupResult Studio::clearSharedStorage() {
    const CleanupResult result = m_shelf->clearSharedAndCache(optionalID(draftID()));
    if (!m_savedID.isNull() && !m_shelf->item(m_savedID)) {
        setSavedID({});
        setSavedFile({});
    }
    syncSelectionAfterCleanup();
    return result;
}

CleanupResult Studio::clearAllStorage() {
    // Playback and voice stop before the shelf deletes the files they may be using.
    stopVoice();
    cancelMemoPlayback();
    if (m_editor) m_editor->pause();
    const CleanupResult result = m_shelf->clearAllCaptures();
    m_galleryBeforeEditor.reset();
    m_workspaceBeforeGallery.reset();
    setOpenThoughtID({});
    setSavedID({});
    setSavedFile({});
    setEditor(nullptr);
    setPicture({});
    setSelected({});
    setPicked({});
    if (m_page != Page::home) setPage(Page::home);
    updatePreview();
    return result;
}

}  // namespace glimmet
