/*
 * Moves Studio between the home page, the editor, the pill and the galleries, and keeps the card
 * selection in step with what a gallery shows. Two memories form the way back: browse() records in
 * m_workspaceBeforeGallery what was open before the first gallery, and open() records in
 * m_galleryBeforeEditor the gallery a thought was opened from. goBack() and closeShelf() use them
 * up. The selection is the trio m_selected, m_picked and m_selectionAnchor, which the selection
 * helpers take and return as one value.
 */
#include "studio/Studio.h"

#include "platform/IslandShell.h"
#include "sharing/ShareShelf.h"
#include "studio/GallerySelection.h"

namespace glimmet {

namespace {

QList<QUuid> idsOf(const QList<Thought>& thoughts) {
    QList<QUuid> ids;
    ids.reserve(thoughts.size());
    for (const Thought& thought : thoughts) ids.append(thought.id);
    return ids;
}

}  // namespace

// Gives the thoughts of the current gallery in store order. Pages other than the three galleries
// give an empty list, so callers can test for membership without checking the page first.
QList<Thought> Studio::displayed() const {
    ThoughtBucket bucket;
    switch (m_page) {
        case Page::shelf: bucket = ThoughtBucket::shelf; break;
        case Page::recent: bucket = ThoughtBucket::shared; break;
        case Page::trash: bucket = ThoughtBucket::trash; break;
        default: return {};
    }
    QList<Thought> shown;
    for (const Thought& thought : m_shelf->thoughts())
        if (thought.bucket == bucket) shown.append(thought);
    return shown;
}

// A non-empty pick set wins over the single selected card, and with neither the result is empty.
QSet<QUuid> Studio::ids() const {
    if (!m_picked.isEmpty()) return m_picked;
    if (!m_selected.isNull()) return {m_selected};
    return {};
}

// Leaving the editor for a gallery or the home page: a running picture load is left alone, it checks
// the shown file before it shows anything.
void Studio::leaveEditor() {
    stopVoice();
    cancelMemoPlayback();
    if (m_editor) m_editor->pause();
    setEditor(nullptr);
    setPicture({});
    setShortcuts(false);
    setChoosingDeviceForMovie(std::nullopt);
    setWriting(false);
}

void Studio::browse(Page page) {
    if (isNarrating()) return;
    const Page target = isGalleryPage(page) ? page : Page::shelf;
    m_pillAutoHideTask.reset();
    // Copied because the member is cleared below, while the old page and picks are still needed
    // after the page change.
    const std::optional<GalleryMemory> kept = m_galleryBeforeEditor;
    // Coming back from an editor opened out of a gallery restores the thought that was open before
    // that gallery. Going from one gallery to another changes neither memory of the workspace, so
    // closing still leads to the place the first gallery was entered from.
    if (kept) {
        const bool remembered = m_workspaceBeforeGallery && !m_workspaceBeforeGallery->id.isNull();
        setOpenThoughtID(remembered ? m_workspaceBeforeGallery->id : draftID());
        setIndex(m_workspaceBeforeGallery ? m_workspaceBeforeGallery->index : 0);
    } else if (!inGallery()) {
        m_workspaceBeforeGallery = WorkspaceMemory{m_page, m_openThoughtID, m_index};
    }
    m_galleryBeforeEditor.reset();
    m_selectionAnchor = {};
    leaveEditor();
    setInfo({});
    setPage(target);

    // displayed() reads m_page, so this has to follow setPage().
    const QList<QUuid> shown = idsOf(displayed());
    QSet<QUuid> picked;
    if (!shown.contains(m_selected)) setSelected(shown.isEmpty() ? QUuid() : shown.first());
    if (!m_selected.isNull()) picked = {m_selected};
    // The earlier picks return only in the gallery they were made in, and ids that have since left
    // it are dropped.
    if (kept && kept->page == target) {
        for (const QUuid& id : kept->selection)
            if (shown.contains(id)) picked.insert(id);
    }
    setPicked(picked);

    updatePreview();
    show();
}

void Studio::home() {
    if (isNarrating()) return;
    m_pillAutoHideTask.reset();
    m_shelf->flushPendingPersist();
    leaveEditor();
    setPicked({});
    setSelected({});
    setPage(Page::home);
    setInfo({});

    // Listening starts only with the island visible, since suspendPreview() ends it when the
    // island hides.
    if (m_attachedWorkStarted && m_phone->phase() == WirelessPhase::idle && m_shell->isVisible()) m_phone->listen();
    updatePreview();
    reclaimKeyIfVisible();
}

void Studio::closeShelf() {
    const std::optional<WorkspaceMemory> memory = m_workspaceBeforeGallery;
    m_workspaceBeforeGallery.reset();
    m_galleryBeforeEditor.reset();
    if (memory && !memory->id.isNull()) {
        const auto thought = m_shelf->item(memory->id);
        // A thought moved to the trash while the gallery was open is not reopened; control falls
        // through to the draft.
        if (thought && thought->bucket != ThoughtBucket::trash) {
            setOpenThoughtID(memory->id);
            setIndex(memory->index);
            if (memory->page == Page::editor) {
                open(memory->id, false, memory->index);
            } else {
                home();
            }
            return;
        }
    }
    setOpenThoughtID(draftID());
    home();
}

// Steps back one level per call: gallery, editor opened from a gallery, plain editor, pill,
// revealed code, and last the island itself.
void Studio::goBack() {
    if (inGallery()) return closeShelf();
    if (m_galleryBeforeEditor) {
        // browse() keeps a selection that its gallery shows, so setting it first leaves the card
        // just edited selected.
        setSelected(m_openThoughtID);
        return browse(m_galleryBeforeEditor->page);
    }
    if (m_page == Page::editor) {
        const auto thought = m_shelf->item(m_selected);
        if (!thought || thought->bucket != ThoughtBucket::draft) setOpenThoughtID(draftID());
        return home();
    }
    if (m_page == Page::pill) return hideCompletely(true, true);
    if (m_revealCode) return setRevealCode(false);
    hideCompletely(false, true);
}

void Studio::switchView(bool backwards) {
    if (inGallery()) return cycleGallery(backwards ? -1 : 1);
    if (m_page == Page::editor) return home();
    if (const auto stack = liveStack()) open(stack->id, false, m_index);
}

void Studio::cycleGallery(int step) {
    if (busy() || isNarrating() || !inGallery()) return;
    browse(glimmet::cycledGallery(m_page, step));
}

void Studio::move(int step, bool clamp, bool extend) {
    if (busy() || isNarrating()) return;
    if (m_page == Page::editor) {
        const auto thought = m_shelf->item(m_selected);
        const int n = thought ? static_cast<int>(thought->files.size()) : 0;
        // Wraps at both ends. With 3 files, index 0 and step -1 give (0 - 1 + 3) % 3 = 2. Adding n
        // keeps the sum from going negative for steps down to -n. The clamp and extend arguments
        // have no effect in the editor.
        if (n >= 1) selectCapture((m_index + step + n) % n);
        return;
    }
    if (!inGallery()) return;
    stopVoice();
    const QList<QUuid> shown = idsOf(displayed());
    if (shown.isEmpty()) return;
    const GallerySelection moved =
        movedSelection(shown, GallerySelection{m_selected, m_picked, m_selectionAnchor}, step, clamp, extend);
    m_selectionAnchor = moved.anchor;
    setPicked(moved.picked);
    setSelected(moved.selected);
}

void Studio::selectCard(const QUuid& id, bool extend, bool toggle) {
    const GallerySelection clicked = clickedSelection(
        idsOf(displayed()), GallerySelection{m_selected, m_picked, m_selectionAnchor}, id, extend, toggle);
    m_selectionAnchor = clicked.anchor;
    setPicked(clicked.picked);
    setSelected(clicked.selected);
}

void Studio::selectAllInShelf() {
    if (!inGallery()) return;
    const QList<QUuid> shown = idsOf(displayed());
    if (shown.isEmpty()) return;
    const GallerySelection all = allSelected(shown, GallerySelection{m_selected, m_picked, m_selectionAnchor});
    m_selectionAnchor = all.anchor;
    setPicked(all.picked);
    setSelected(all.selected);
}

}  // namespace glimmet
