#pragma once

#include "platform/Result.h"
#include "store/ActiveWriters.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace glimmet {

// Brings outside screenshots and screen recordings into the Captures folder, one file at a time and
// off the main thread. Movies and PNG stills are copied as they are, JPEG stills re-encoded as PNG; a
// file that fails leaves nothing behind in the folder.
class MediaImporter : public QObject {
    Q_OBJECT

public:
    // One import: `begin` runs on the main thread as its first file starts, `imported` after each
    // file has arrived (with its new path), `finished` once at the end, with the failure that stopped
    // it or none.
    struct Run {
        QStringList sources;
        std::function<void()> begin;
        std::function<void(const QString& file)> imported;
        std::function<void(const std::optional<Failure>& failure)> finished;
    };

    // A JPEG is read whole before it is decoded; larger files are refused.
    static constexpr qint64 kMaxJpegBytes = 256LL * 1024 * 1024;

    MediaImporter(QString folder, std::shared_ptr<ActiveWriters> writers, QObject* parent = nullptr);
    ~MediaImporter() override;

    // Runs the import after those already under way.
    void start(Run run);
    bool running() const { return m_running; }

    // The URLs a drop carries in its text/uri-list, those that parse.
    static QList<QUrl> droppedUrls(const QMimeData& data);
    // The files a drop or the file chooser names: the absolute paths of the local files among the URLs,
    // in order. A file of another host, a path relative to wherever the app runs and one a NUL would
    // cut short name no file here.
    static QStringList localFiles(const QList<QUrl>& urls);
    // ".mp4" for a movie, ".png" for a still, by the lower-cased extension; none for other types.
    static std::optional<QString> destinationExtension(const QString& source);
    // Copies or converts `source` into `destination` through a temporary name beside it; any thread.
    // Only a regular file is read: links, folders, devices and pipes are refused without blocking.
    static Result<void> importInto(const QString& source, const QString& destination);

    static Failure unsupportedType();
    static Failure corruptFile();
    // The failure of reading `source` that ended with `error` (an errno value; 0: not a regular file).
    static Failure unreadable(int error, const QString& source);

private:
    void next();
    void finish(const std::optional<Failure>& failure);

    QString m_folder;
    std::shared_ptr<ActiveWriters> m_writers;
    std::deque<Run> m_runs;
    qsizetype m_position = 0;
    bool m_running = false;
};

}  // namespace glimmet
