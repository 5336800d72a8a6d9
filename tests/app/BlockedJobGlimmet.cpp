// The app as shipped, with work of a test's own once its island is up: a note edited and a thought
// soft-deleted (so quitting has a manifest write and a deletion to finish), then one job that never
// returns. Arguments: the kind of job, a FIFO nobody writes to, and a file made once the job is about
// to block on it.
#include "app/RunGlimmet.h"
#include "platform/Background.h"
#include "store/StoreTasks.h"
#include "store/ThoughtShelf.h"
#include "studio/Studio.h"

#include <QFile>
#include <QThreadPool>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace glimmet;

namespace {

// Opening a FIFO for reading waits for a writer, which never comes.
int blockOn(const QByteArray& fifo, const QByteArray& marker) {
    QFile(QString::fromLocal8Bit(marker)).open(QIODevice::WriteOnly);
    return ::open(fifo.constData(), O_RDONLY | O_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    const QByteArray kind = argv[1], fifo = argv[2], marker = argv[3];
    return runGlimmet(1, argv, [kind, fifo, marker](Studio& studio) {
        ThoughtShelf& shelf = studio.shelf();
        for (const Thought& thought : QList<Thought>(shelf.thoughts())) {
            if (thought.files.contains(QStringLiteral("kept.png")))
                shelf.editNote(thought.id, QStringLiteral("Noted before quit"));
            if (thought.files.contains(QStringLiteral("deleted.png"))) shelf.softDelete({thought.id});
        }
        if (kind == "background") {
            runInBackground([fifo, marker] { return blockOn(fifo, marker); }, [](int) {});
        } else if (kind == "global-pool") {
            // As a library could: Qt waits for this pool when the application object goes.
            QThreadPool::globalInstance()->start([fifo, marker] { blockOn(fifo, marker); });
        } else if (kind == "store-task") {
            runDetached(
                &studio, [fifo, marker] { return blockOn(fifo, marker); }, [](int) {});
        }
    });
}
