#include "store/ThoughtShelf.h"

#include "platform/RegularFile.h"
#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/Manifest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace glimmet {

namespace {

// Creates every missing folder of the path owner-only from the first byte (the folder holds the
// user's screens); an existing folder is left as it is.
bool makePrivateFolder(const QString& path) {
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString current = path.startsWith(u'/') ? QString() : QDir::currentPath();
    for (const QString& part : parts) {
        current += u'/' + part;
        if (::mkdir(QFile::encodeName(current).constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    return QFileInfo(path).isDir();
}

}  // namespace

ThoughtShelf::ThoughtShelf(QString root, QObject* parent) : QObject(parent), m_root(QDir::cleanPath(root)) {
    m_persistTimer.setSingleShot(true);
    m_persistTimer.setInterval(kDebounceMilliseconds);
    m_persistTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_persistTimer, &QTimer::timeout, this, [this] {
        if (m_hasPendingPersist) persist();
    });
    // The timer lives and dies with the store, so the window never outlives it.
    m_trashTimer.setSingleShot(true);
    m_trashTimer.setInterval(kUndoWindowMilliseconds);
    m_trashTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_trashTimer, &QTimer::timeout, this, &ThoughtShelf::commitPendingTrash);
    connect(this, &ThoughtShelf::thoughtsChanged, this, &ThoughtShelf::canUndoChanged);
    connect(this, &ThoughtShelf::pendingTrashChanged, this, &ThoughtShelf::canUndoChanged);
    open();
    m_rootIdentity = HeldFolder(m_root).identity();
    m_manifest =
        std::make_unique<ManifestWriter>(m_root + u'/' + QLatin1String(captureNames::kManifest), this, [this](bool ok) {
            if (!ok) setIssue(kSaveIssue);
        });
}

ThoughtShelf::~ThoughtShelf() = default;

void ThoughtShelf::open() {
    const auto fail = [this] {
        m_readOnly = true;
        emit readOnlyChanged();
        setIssue(kOpenIssue);
    };
    if (!makePrivateFolder(m_root)) return fail();

    // Anything but a regular file (a pipe, a link, a folder) is left alone, as an unreadable manifest.
    const FileContents manifest =
        readRegularFile(m_root + u'/' + QLatin1String(captureNames::kManifest), kLargestManifest);
    if (manifest.status == FileContents::Status::missing) return;
    if (manifest.status != FileContents::Status::read) return fail();
    const QByteArray& bytes = manifest.bytes;
    auto decoded = decodeManifest(bytes, now());
    if (!decoded) return fail();
    setThoughts(std::move(decoded).value());
}

std::optional<QString> ThoughtShelf::fileURL(const QString& name) const {
    const auto bare = bareFileName(name);
    if (!bare) return std::nullopt;
    return m_root + u'/' + *bare;
}

void ThoughtShelf::setIssue(const QString& issue) {
    if (issue == m_issue) return;
    m_issue = issue;
    emit issueChanged();
}

void ThoughtShelf::setPreparing(const QSet<QString>& names) {
    if (names == m_preparing) return;
    m_preparing = names;
    emit preparingChanged();
}

std::optional<Thought> ThoughtShelf::item(const std::optional<QUuid>& id) const {
    if (!id) return std::nullopt;
    const auto at = positionOf(*id);
    if (!at) return std::nullopt;
    return m_thoughts.at(*at);
}

std::optional<qsizetype> ThoughtShelf::positionOf(const std::optional<QUuid>& id) const {
    if (!id) return std::nullopt;
    const auto it = m_indexByID.constFind(*id);
    if (it == m_indexByID.constEnd()) return std::nullopt;
    const qsizetype at = m_thoughts.size() - 1 - *it;
    if (at < 0 || at >= m_thoughts.size()) return std::nullopt;
    return at;
}

void ThoughtShelf::flushPendingPersist() {
    if (m_hasPendingPersist) persist();
}

void ThoughtShelf::waitForWrites() { m_manifest->finish(); }

void ThoughtShelf::setThoughts(QList<Thought> thoughts) {
    m_thoughts = std::move(thoughts);
    rebuildIndexes();
    protectFromRunningSweeps();
    emit thoughtsChanged();
}

void ThoughtShelf::persist() {
    if (m_readOnly) return;
    m_persistTimer.stop();
    m_hasPendingPersist = false;
    // The list is shared with the writer, not copied; the next change copies it on write.
    m_manifest->write(m_thoughts);
}

void ThoughtShelf::scheduleDebouncedPersist() {
    if (m_readOnly) return;
    m_hasPendingPersist = true;
    m_persistTimer.start();
}

void ThoughtShelf::rebuildIndexes() {
    QHash<QUuid, qsizetype> index;
    index.reserve(m_thoughts.size());
    int shelf = 0, shared = 0, trash = 0;
    for (qsizetype i = 0; i < m_thoughts.size(); ++i) {
        const Thought& t = m_thoughts.at(i);
        index.insert(t.id, m_thoughts.size() - 1 - i);
        switch (t.bucket) {
            case ThoughtBucket::shelf: ++shelf; break;
            case ThoughtBucket::shared: ++shared; break;
            case ThoughtBucket::trash: ++trash; break;
            case ThoughtBucket::draft: break;
        }
    }
    m_indexByID = std::move(index);
    setCount(m_shelfCount, shelf, &ThoughtShelf::shelfCountChanged);
    setCount(m_sharedCount, shared, &ThoughtShelf::sharedCountChanged);
    setCount(m_trashCount, trash, &ThoughtShelf::trashCountChanged);
}

void ThoughtShelf::setCount(int& field, int value, void (ThoughtShelf::*changed)()) {
    if (field == value) return;
    field = value;
    emit(this->*changed)();
}

}  // namespace glimmet
