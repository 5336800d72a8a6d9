/*
 * Imports local files into the current draft and opens the result at the first new file. The three
 * callbacks share one progress record, which carries the target thought from each file to the
 * next.
 */
#include "studio/Studio.h"

#include "sharing/ShareShelf.h"
#include "studio/MediaImporter.h"

namespace glimmet {

void Studio::importFiles(const QList<QUrl>& files) {
    if (busy() || files.isEmpty()) return;
    const QStringList sources = MediaImporter::localFiles(files);
    if (!m_importer) m_importer = std::make_shared<MediaImporter>(m_shelf->root(), m_shelf->writers());

    // Every file of one import joins one thought: the draft, or the new draft its first file makes.
    struct Progress {
        QUuid target;
        qsizetype before = 0;
    };
    auto progress = std::make_shared<Progress>();
    MediaImporter::Run run;
    run.sources = sources;
    run.begin = [this, progress] {
        progress->target = draftID();
        const auto draft = m_shelf->item(progress->target);
        progress->before = draft ? draft->files.size() : 0;
    };
    run.imported = [this, progress](const QString& file) {
        // A null target means no draft yet; the id add() returns then becomes the target for the
        // files that follow.
        const auto to = progress->target.isNull() ? std::nullopt : std::optional<QUuid>(progress->target);
        progress->target = m_shelf->add(file, to, ThoughtBucket::draft);
    };
    run.finished = [this, progress](const std::optional<Failure>& failure) {
        if (failure) return setInfo(failure->message);
        const auto thought = m_shelf->item(progress->target);
        // With 2 files before and 5 now, the thought opens at index 2, the first one added; with
        // none added, nothing opens.
        if (thought && thought->files.size() > progress->before) open(progress->target, false, int(progress->before));
    };
    m_importer->start(std::move(run));
}

}  // namespace glimmet
