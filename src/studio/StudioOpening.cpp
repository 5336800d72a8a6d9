/*
 * Opens a thought in the editor and loads the media of its current file. open() and
 * selectCapture() set the selection and index, then loadMedia() clears the old view and reads the
 * timeline, and showMedia() picks between a plain still with marks and a clip editor. Pictures,
 * neighbours and large sidecars load in the background, each with its own cancel flag. A late
 * result is shown only if its flag is unset, Studio still exists and currentFile() is still the
 * file it was read for.
 */
#include "studio/Studio.h"

#include "platform/Background.h"
#include "studio/StillImageCache.h"
#include "sharing/ShareShelf.h"

#include <QFileInfo>
#include <QCoreApplication>
#include <QThreadPool>

namespace glimmet {

namespace {

using CancelFlag = std::shared_ptr<std::atomic_bool>;

// Raises the flag before letting go of it. The background job holds its own shared pointer, so it
// still sees true after this member is empty.
void cancel(CancelFlag& flag) {
    if (flag) flag->store(true);
    flag.reset();
}

QString extensionOf(const QString& file) { return QFileInfo(file).suffix().toLower(); }

}  // namespace

// Resolves the file from m_selected and m_index, so both must be set before a load starts. A
// missing thought, an index out of range or a name the store can't resolve gives an empty string,
// which loadMedia() takes as nothing to show.
QString Studio::currentFile() const {
    const auto thought = m_shelf->item(m_selected);
    if (!thought || m_index < 0 || m_index >= thought->files.size()) return {};
    return m_shelf->fileURL(QFileInfo(thought->files.at(m_index)).fileName()).value_or(QString());
}

std::optional<Thought> Studio::openThought() const {
    auto thought = m_shelf->item(m_openThoughtID);
    // Shared and trashed thoughts can be viewed, but they don't count as the open thought here.
    if (!thought || (thought->bucket != ThoughtBucket::draft && thought->bucket != ThoughtBucket::shelf))
        return std::nullopt;
    return thought;
}

void Studio::open(const QUuid& id, bool last, int at) {
    if (isNarrating()) return;
    m_pillAutoHideTask.reset();
    stopVoice();
    const auto thought = m_shelf->item(id);
    if (!thought) return;

    const QList<Thought> shown = displayed();
    const bool listed = std::any_of(shown.begin(), shown.end(), [&](const Thought& t) { return t.id == id; });
    if (inGallery() && listed) {
        // Opening a card inside the pick set remembers the whole set. With A and B picked, opening
        // B keeps both for the return, while opening C keeps just C.
        m_galleryBeforeEditor = GalleryMemory{m_page, m_picked.contains(id) ? m_picked : QSet<QUuid>{id}};
    } else if (!(m_openThoughtID == id && thought->bucket != ThoughtBucket::draft)) {
        // Opening from elsewhere forgets the gallery, except when the thought is already the open
        // one and isn't a draft; then the way back stays.
        m_galleryBeforeEditor.reset();
    }
    setOpenThoughtID(id);

    setInfo({});
    setShortcuts(false);
    setChoosingDeviceForMovie(std::nullopt);
    setWriting(false);
    setSelected(id);
    setPicked({id});
    const int count = static_cast<int>(thought->files.size());
    if (last) {
        setIndex(count > 0 ? count - 1 : 0);
    } else {
        // A position outside the list falls back to the first file: with 3 files, 5 or -1 becomes
        // 0.
        setIndex(at >= 0 && at < count ? at : 0);
    }
    setPage(Page::editor);

    loadMedia();
    updatePreview();
    reclaimKeyIfVisible();
}

// Ignores an index outside the list instead of wrapping it; move() does the wrapping before it
// calls here. Choosing the current index is ignored too, so the media isn't reloaded for nothing.
void Studio::selectCapture(int index) {
    if (busy() || isNarrating() || m_page != Page::editor) return;
    const auto thought = m_shelf->item(m_selected);
    if (!thought || index < 0 || index >= thought->files.size() || index == m_index) return;
    cancelMemoPlayback();
    setIndex(index);
    loadMedia();
}

void Studio::cancelPictureLoads() {
    cancel(m_pictureLoadTask);
    cancel(m_prefetchTask);
    cancel(m_timelineLoadTask);
}

void Studio::loadMedia() {
    // Must come first: the flags of the previous file are raised before new ones take their place,
    // and showMedia() reads an empty m_pictureLoadTask as no load started.
    cancelPictureLoads();
    if (m_editor) m_editor->pause();
    setEditor(nullptr);
    setShowingOriginal(false);
    setPicture({});
    setPictureSize({});

    const QString file = currentFile();
    if (file.isEmpty()) return;
    // A large sidecar is read on a pool thread so the editor keeps turning while it loads; a small one
    // is read at once, so the marks show with the picture.
    const auto sidecar = ClipTimeline::sidecarPath(file);
    if (!sidecar || QFileInfo(*sidecar).size() < kSidecarReadInline) {
        showMedia(file, ClipTimeline::load(file));
        return;
    }
    // Starts from an empty still, so the marks found when the sidecar arrives are those drawn
    // during the wait.
    setStill({});
    // The picture doesn't wait for the sidecar. showMedia() later sees the picture or its task and
    // doesn't start a second decode.
    if (extensionOf(file) == QStringLiteral("png")) loadStillPicture(file);
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_timelineLoadTask = cancelled;
    QPointer<Studio> weak(this);
    runInBackground([file] { return ClipTimeline::load(file); },
                    [weak, file, cancelled](Result<ClipTimeline> timeline) {
                        if (cancelled->load() || !weak || weak->currentFile() != file) return;
                        weak->m_timelineLoadTask.reset();
                        // Marks drawn while the sidecar was read go on top of the saved ones.
                        const QList<ClipTimeline::Mark> drawn = weak->m_still->marks();
                        if (timeline.ok() && !drawn.isEmpty()) timeline.value().marks.append(drawn);
                        weak->showMedia(file, timeline);
                        if (timeline.ok() && !drawn.isEmpty()) weak->saveInk();
                    });
}

// Chooses one of three views. An unreadable timeline gives a message and a still without marks, a
// file that isn't mp4 and has no voice gives a still with its marks, and an mp4 or a narrated
// still gets an editor. Each path ends by fetching the neighbours.
void Studio::showMedia(const QString& file, const Result<ClipTimeline>& timeline) {
    const QString extension = extensionOf(file);
    if (!timeline.ok()) {
        setInfo(kSidecarUnreadable);
        setStill({});
        if (m_picture.isNull() && !m_pictureLoadTask && extension == QStringLiteral("png")) loadStillPicture(file);
        prefetchAdjacentStills();
        return;
    }
    // Reached with a load already under way when the sidecar was read in the background, hence the
    // check of both the picture and its task.
    if (extension == QStringLiteral("png") && m_picture.isNull() && !m_pictureLoadTask) loadStillPicture(file);
    if (extension != QStringLiteral("mp4") && timeline->voice.isEmpty()) {
        setStill(timeline->marks);
        if (m_picture.isNull() && !m_pictureLoadTask && extension == QStringLiteral("png")) loadStillPicture(file);
        prefetchAdjacentStills();
        return;
    }
    setEditor(makeEditor(file, *timeline));
    m_shelf->queueClip(file);
    prefetchAdjacentStills();
}

void Studio::loadStillPicture(const QString& file) {
    StillImageCache& cache = StillImageCache::shared();
    // A cache hit is shown at once and needs no cancel flag.
    if (const auto image = cache.image(file)) {
        setPicture(*image);
        setPictureSize(QSizeF(image->size()));
        return;
    }
    // The size comes from the file ahead of the decode, so it is known while the picture loads.
    // The decoded image's own size replaces it later.
    setPictureSize(StillImageCache::dimensions(file).value_or(QSizeF()));
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_pictureLoadTask = cancelled;
    QPointer<Studio> weak(this);
    runInBackground([file] { return StillImageCache::decode(file); },
                    [weak, file, cancelled](const auto& decoded) {
                        // A result that arrives too late is dropped before the cache insert as
                        // well, so it is neither shown nor kept.
                        if (cancelled->load() || !weak || weak->currentFile() != file) return;
                        if (!decoded) return;
                        StillImageCache::shared().insert(file, decoded->image,
                                                         StillImageCache::costOf(decoded->pixels));
                        weak->setPicture(decoded->image);
                        weak->setPictureSize(QSizeF(decoded->image.size()));
                    },
                    QThread::HighPriority);
}

void Studio::prefetchAdjacentStills() {
    const auto thought = m_shelf->item(m_selected);
    if (!thought || thought->files.size() < 2) return;
    StillImageCache& cache = StillImageCache::shared();
    QStringList files;
    // Neighbours don't wrap here: at index 0 of 3 files, position -1 is skipped and only position
    // 1 is considered.
    for (int position : {m_index - 1, m_index + 1}) {
        if (position < 0 || position >= thought->files.size()) continue;
        const auto file = m_shelf->fileURL(QFileInfo(thought->files.at(position)).fileName());
        if (file && extensionOf(*file) == QStringLiteral("png") && !cache.contains(*file)) files.append(*file);
    }
    if (files.isEmpty()) return;
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_prefetchTask = cancelled;
    // The job captures the file list and the flag but not Studio, so it may outlive it. It inserts
    // into the shared cache from a pool thread.
    backgroundTasks()->start(
        [files, cancelled] {
            for (const QString& file : files) {
                // Checked between files, so a decode already running finishes and is still cached.
                if (cancelled->load()) return;
                if (auto decoded = StillImageCache::decode(file))
                    StillImageCache::shared().insert(file, decoded->image, StillImageCache::costOf(decoded->pixels));
            }
        },
        QThread::LowPriority);
}

std::unique_ptr<ClipEditorPort> Studio::makeEditor(const QString& file, const ClipTimeline& timeline) {
    std::unique_ptr<ClipEditorPort> editor = m_editing->makeEditor(file, timeline);
    // Taken now because the selection may have moved on by the time the editor reports a change;
    // the edit must reach the thought the editor was made for.
    const QUuid thoughtID = m_selected;
    QPointer<Studio> weak(this);
    ClipEditorPort* raw = editor.get();
    editor->setChanged([weak, raw, thoughtID, file] {
        if (!weak || thoughtID.isNull()) return;
        weak->m_shelf->edit(thoughtID, [](Thought&) {});
        weak->m_shelf->queueClip(file);
        // Removing the last voice of a narrated still brings back the plain still.
        if (extensionOf(file) == QStringLiteral("png") && raw->voiceCount() == 0 && weak->m_editor.get() == raw)
            weak->loadMedia();
    });
    return editor;
}

}  // namespace glimmet
