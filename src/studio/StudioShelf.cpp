/*
 * Moves thoughts between the draft, shelf, shared and trash buckets and repairs the page and
 * selection afterwards. Saving from home or the editor collapses the island to the pill, which
 * hides itself after a delay unless it is hovered or still preparing. Saving from a gallery,
 * removing and deleting change the store first and then choose what to show from the new contents.
 * m_savedID ties the pill to its thought, and delayed callbacks compare against it or the page
 * before they act.
 */
#include "studio/Studio.h"

#include "store/AppSettings.h"
#include "sharing/ShareShelf.h"

#include <QFileInfo>

namespace glimmet {

namespace {

// A single item gets no number. For n = 3 the texts read "Moved 3 to Trash" or "Permanently
// deleted 3", each followed by the undo hint.
QString deleteToast(int n, bool permanently) {
    if (n == 1)
        return permanently ? QStringLiteral("Permanently deleted · Z Undo") : QStringLiteral("Moved to Trash · Z Undo");
    const QString count = QString::number(n);
    return permanently ? QStringLiteral("Permanently deleted ") + count + QStringLiteral(" · Z Undo")
                       : QStringLiteral("Moved ") + count + QStringLiteral(" to Trash · Z Undo");
}

}  // namespace

// What a save or a share leaves behind on the way to the pill: no typing, no open panels, no editor.
void Studio::collapseForPill() {
    setWriting(false);
    setCopyModifier(CopyModifier::none);
    setShortcuts(false);
    setChoosingDeviceForMovie(std::nullopt);
    setEditor(nullptr);
    setPicture({});
}

void Studio::schedulePillAutoHide() {
    QPointer<Studio> weak(this);
    m_pillAutoHideTask = m_clock->after(kPillAutoHideSeconds, [weak] {
        // The state is tested again when the delay ends, because the page, the hover or the
        // preparation may have changed since it was scheduled.
        if (!weak || weak->m_page != Page::pill || weak->m_pillHovered || weak->m_pillPreparing) return;
        weak->hideCompletely(true, true);
    });
}

void Studio::setPillHovered(bool hovered) {
    assign(m_pillHovered, hovered, &Studio::pillHoveredChanged);
    if (hovered) {
        // Hovering drops the running delay, and leaving starts a full new one instead of resuming
        // what was left.
        m_pillAutoHideTask.reset();
    } else if (m_page == Page::pill && !m_savedID.isNull()) {
        schedulePillAutoHide();
    }
}

bool Studio::editingDraft() const {
    if (m_page != Page::home && m_page != Page::editor) return false;
    const auto thought = openThought();
    return thought && thought->bucket == ThoughtBucket::draft;
}

// The first of the ids in the store's order, so the choice is always the same.
QUuid Studio::firstInStoreOrder(const QSet<QUuid>& ids) const {
    for (const Thought& thought : m_shelf->thoughts())
        if (ids.contains(thought.id)) return thought.id;
    return {};
}

// Has two routes. On home or in the editor it shelves the thought at hand and moves on to the
// pill; in the shared or trash gallery it shelves the chosen cards and shows them on the shelf.
// The shelf gallery itself has nothing to save.
void Studio::saveToShelf() {
    if (isNarrating()) return;
    std::optional<Thought> target;
    if (m_page == Page::editor && !m_selected.isNull()) {
        target = m_shelf->item(m_selected);
        if (!target) return;
    } else if (m_page == Page::home) {
        target = liveStack();
        // An open id that the store doesn't know ends the save. Without an open id control goes on
        // and stops at the gallery check below.
        if (!target && !m_openThoughtID.isNull()) return;
    }
    if (target) {
        if (target->files.isEmpty()) return;
        const QString current = m_page == Page::editor ? currentFile() : QString();
        // The pill shows the file on view in the editor, or the thought's first file when saving
        // from home.
        const QString pillFile =
            !current.isEmpty() ? current
                               : m_shelf->fileURL(QFileInfo(target->files.first()).fileName()).value_or(QString());
        const QUuid id = target->id;
        m_pillAutoHideTask.reset();
        m_shelf->flushPendingPersist();
        stopVoice();
        cancelMemoPlayback();
        if (m_editor) m_editor->pause();
        m_shelf->queueClips({id});
        m_shelf->move({id}, ThoughtBucket::shelf, m_clock->date());
        setOpenThoughtID({});
        // Tested after queueClips(), so clips queued by this save can count too. One file still
        // being prepared is enough.
        bool preparing = false;
        for (const QString& name : target->files)
            if (m_shelf->preparing().contains(QFileInfo(name).fileName())) preparing = true;
        // A running preparation brings up the pill even when the setting turns it off.
        const bool usePill = m_settings->showCopiedPill() || preparing;

        collapseForPill();
        // Without a pill both fields are cleared, so no earlier save stays attached to it.
        setSavedID(usePill ? id : QUuid());
        setSavedFile(usePill ? pillFile : QString());
        // A save replaces any agent copy still being prepared for the pill.
        cancelAgentCopy();
        setPillPreparing(preparing);
        setPillCopied(false);
        setPillShelved(usePill);
        setPillRetryCopy(false);
        if (usePill) setPage(Page::pill);
        updatePreview();

        // The shareable copies are made now, so the next share or drag finds them ready; a clip still
        // rendering has none to copy yet, so its copies wait for the render.
        if (preparing) {
            // The pill stays in its preparing state until the thought's renders are done.
            QPointer<Studio> weak(this);
            m_shelf->waitForClips({id}, [weak, id] {
                // A later save puts another id here and a delete clears it; in both cases this
                // callback no longer owns the pill.
                if (!weak || weak->m_savedID != id) return;
                (void)weak->m_shelf->handoff({id}, true);
                weak->setPillPreparing(false);
                // The auto-hide delay does nothing while the pill is preparing, so it has to be
                // started once that ends.
                if (weak->m_page == Page::pill && !weak->m_pillHovered) weak->schedulePillAutoHide();
            });
        } else {
            (void)m_shelf->handoff({id}, true);
            if (!usePill) {
                // Doesn't reactivate the previous app here, since the setting checked at the end
                // of this branch decides that.
                hideCompletely(true, false);
            } else if (!m_pillHovered) {
                schedulePillAutoHide();
            }
        }
        if (m_settings->refocusPreviousApp() && m_previousApp) m_apps->activate(*m_previousApp);
        return;
    }

    if (m_page != Page::recent && m_page != Page::trash) return;
    const QSet<QUuid> chosen = ids();
    if (chosen.isEmpty()) return;
    // Kept for the toast, because browse() changes m_page.
    const Page from = m_page;
    stopVoice();
    m_shelf->move(chosen, ThoughtBucket::shelf, m_clock->date());
    browse(Page::shelf);
    // browse() picks a card of its own choosing, so the saved cards are selected after it. A set
    // has no fixed order, hence the lookup in store order.
    const QUuid first = firstInStoreOrder(chosen);
    if (!first.isNull()) {
        setSelected(first);
        setPicked(chosen);
    }
    showToast(from == Page::trash ? QStringLiteral("Restored to Shelf · Z Undo")
                                  : QStringLiteral("Saved to Shelf · Z Undo"));
}

void Studio::discardDraft() {
    // editingDraft() confirms that m_openThoughtID names a draft on home or in the editor, so the
    // move below can't trash a shelved thought.
    if (busy() || isNarrating() || !editingDraft() || m_openThoughtID.isNull()) return;
    m_shelf->move({m_openThoughtID}, ThoughtBucket::trash, m_clock->date());
    setOpenThoughtID({});
    home();
    showToast(QStringLiteral("Moved to Trash · Z Undo"));
}

// Takes one file out of the thought in the editor. When it is the last file the whole thought goes
// instead, to the trash or, if it is already there, by soft deletion.
void Studio::removeCapture(int index) {
    if (busy() || isNarrating() || m_page != Page::editor || m_selected.isNull()) return;
    const auto thought = m_shelf->item(m_selected);
    if (!thought || index < 0 || index >= thought->files.size()) return;
    const QUuid id = thought->id;
    cancelMemoPlayback();
    stopVoice();
    if (thought->files.size() >= 2) {
        if (!m_shelf->removeFile(index, id)) return;
        const auto remaining = m_shelf->item(id);
        if (!remaining) return;
        // The view stays at the removed position, or steps back at the end. Of 3 files, removing
        // index 0 shows the new index 0, and removing index 2 gives min(2, 2 - 1) = 1.
        setIndex(std::min(index, static_cast<int>(remaining->files.size()) - 1));
        loadMedia();
        showToast(QStringLiteral("Capture removed"));
        return;
    }
    const bool trashed = thought->bucket == ThoughtBucket::trash;
    if (trashed) {
        m_shelf->softDelete({id});
    } else {
        m_shelf->move({id}, ThoughtBucket::trash, m_clock->date());
    }
    // References to the thought are cleared before navigation, so neither the workspace nor the
    // pill points at something just deleted.
    if (m_openThoughtID == id) setOpenThoughtID({});
    if (m_savedID == id) {
        setSavedID({});
        setSavedFile({});
    }
    if (m_galleryBeforeEditor) {
        browse(m_galleryBeforeEditor->page);
    } else {
        setOpenThoughtID(draftID());
        home();
    }
    showToast(deleteToast(1, trashed));
}

void Studio::deleteThoughts(const QSet<QUuid>& chosen) {
    if (busy() || isNarrating() || chosen.isEmpty()) return;
    // The order and the selected position are noted before the store changes; afterwards the
    // deleted card's place could not be found.
    QList<QUuid> before;
    for (const Thought& thought : displayed()) before.append(thought.id);
    const int n = static_cast<int>(chosen.size());
    const Page page = m_page;
    const QUuid keep = chosen.contains(m_selected) ? QUuid() : m_selected;
    const qsizetype oldIndex = m_selected.isNull() ? -1 : before.indexOf(m_selected);
    stopVoice();

    if (page == Page::trash) {
        m_shelf->softDelete(chosen);
    } else {
        m_shelf->move(chosen, ThoughtBucket::trash, m_clock->date());
    }
    setPicked(m_picked - chosen);
    if (chosen.contains(m_openThoughtID)) setOpenThoughtID({});
    if (chosen.contains(m_savedID)) {
        setSavedID({});
        setSavedFile({});
    }
    if (inGallery()) {
        const QList<Thought> shown = displayed();
        if (!shown.isEmpty()) {
            // A selected card that survives stays selected. Otherwise the card that moved into its
            // place is taken: deleting B from A, B, C, D leaves index 1, now C. Deleting D gives
            // min(3, 2) = 2, also C.
            QUuid next = shown.first().id;
            const bool keepListed = !keep.isNull() && std::any_of(shown.begin(), shown.end(),
                                                                  [&](const Thought& t) { return t.id == keep; });
            if (keepListed) {
                next = keep;
            } else if (oldIndex >= 0) {
                next = shown.at(std::min<qsizetype>(oldIndex, shown.size() - 1)).id;
            }
            setSelected(next);
            // Other picks that survived the delete are left as they are; only an empty set is
            // filled.
            if (m_picked.isEmpty()) setPicked({next});
        } else {
            setSelected({});
            setPicked({});
            const auto firstShelf = std::find_if(m_shelf->thoughts().begin(), m_shelf->thoughts().end(),
                                                 [](const Thought& t) { return t.bucket == ThoughtBucket::shelf; });
            // An emptied shared or trash gallery gives way to the shelf if that holds anything,
            // and otherwise stays open and empty. An emptied shelf leads home.
            if ((m_page == Page::recent || m_page == Page::trash) && firstShelf != m_shelf->thoughts().end()) {
                const QUuid first = firstShelf->id;
                setPage(Page::shelf);
                setSelected(first);
                setPicked({first});
            } else if (m_page == Page::shelf) {
                setPage(Page::home);
            }
        }
    }
    if (m_page == Page::home) updatePreview();
    showToast(deleteToast(n, page == Page::trash));
}

void Studio::emptyTrash() {
    if (busy() || isNarrating() || m_shelf->trashCount() == 0) return;
    stopVoice();
    m_shelf->emptyTrash();
    // On other pages the selection belongs to thoughts outside the trash and is left alone.
    if (m_page == Page::trash) {
        setSelected({});
        setPicked({});
    }
    showToast(QStringLiteral("Trash emptied · Z Undo"));
}

}  // namespace glimmet
