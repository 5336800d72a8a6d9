#include "store/ThoughtShelf.h"

#include "platform/RegularFile.h"
#include "platform/SafeName.h"
#include "store/CaptureNames.h"
#include "store/ListUnsharing.h"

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

ThoughtShelf::ThoughtShelf(QString root, QObject* parent, Opening opening)
    : QObject(parent), m_root(QDir::cleanPath(root)) {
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
    open(opening);
    // Resolved once: a link put in the way later must not lead a removal anywhere else.
    m_resolvedRoot = QFileInfo(m_root).canonicalFilePath();
    if (m_resolvedRoot.isEmpty()) m_resolvedRoot = m_root;
    m_rootIdentity = HeldFolder(m_resolvedRoot).identity();
    m_manifest =
        std::make_unique<ManifestWriter>(m_root + u'/' + QLatin1String(captureNames::kManifest), this, [this](bool ok) {
            if (!ok) setIssue(kSaveIssue);
        });
}

ThoughtShelf::~ThoughtShelf() = default;

void ThoughtShelf::open(Opening opening) {
    if (!makePrivateFolder(m_root)) return failOpening(true);
    const QString manifest = m_root + u'/' + QLatin1String(captureNames::kManifest);
    // No manifest yet: the store is empty and writable right away.
    struct stat st = {};
    if (::lstat(QFile::encodeName(manifest).constData(), &st) != 0 && errno == ENOENT) return;
    m_opening = std::make_unique<ManifestOpening>(
        manifest, kLargestManifest, now(),
        opening == Opening::background ? ManifestOpening::Start::now : ManifestOpening::Start::whenTaken, this, [this] {
            if (m_opening) finishOpening(true);
        });
}

void ThoughtShelf::waitForOpen() {
    if (m_opening) finishOpening(true);
}

void ThoughtShelf::finishOpening(bool notifyNow) {
    // Taken off first, so nothing below waits for the open again.
    const std::unique_ptr<ManifestOpening> opening = std::move(m_opening);
    ManifestOpening::Opened result = opening->take();
    using Status = ManifestOpening::Opened::Status;
    if (result.status == Status::unreadable) return failOpening(notifyNow);

    const int shelf = m_shelfCount, shared = m_sharedCount, trash = m_trashCount;
    const bool read = result.status == Status::read;
    if (read) {
        m_thoughts = std::move(result.thoughts);
        m_anyMoved.reset();
        m_indexByID = std::move(result.index.byID);
        m_shelfCount = result.index.shelf;
        m_sharedCount = result.index.shared;
        m_trashCount = result.index.trash;
    }
    const auto tell = [this, read, shelf, shared, trash] {
        if (read) {
            if (m_shelfCount != shelf) emit shelfCountChanged();
            if (m_sharedCount != shared) emit sharedCountChanged();
            if (m_trashCount != trash) emit trashCountChanged();
            emit thoughtsChanged();
        }
        emit opened();
    };
    if (notifyNow)
        tell();
    else
        QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
}

void ThoughtShelf::failOpening(bool notifyNow) {
    m_readOnly = true;
    const bool issueChanges = m_issue != kOpenIssue;
    m_issue = kOpenIssue;
    const auto tell = [this, issueChanges] {
        emit readOnlyChanged();
        if (issueChanges) emit issueChanged();
        emit opened();
    };
    if (notifyNow)
        tell();
    else
        QMetaObject::invokeMethod(this, tell, Qt::QueuedConnection);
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
    // The null id stands for none everywhere, and asking for none needs no list.
    if (!id || id->isNull()) return std::nullopt;
    ensureOpen();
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
    // Nothing changes before the list is in, so an open still under way has nothing to write: hiding
    // the island at launch never waits for the manifest.
    if (!isOpen()) return;
    if (m_hasPendingPersist) persist();
}

void ThoughtShelf::waitForWrites() { m_manifest->finish(); }

void ThoughtShelf::setThoughts(QList<Thought> thoughts) {
    ensureOpen();
    m_thoughts = std::move(thoughts);
    rebuildIndexes();
    protectFromRunningSweeps();
    emit thoughtsChanged();
}

void ThoughtShelf::persist() {
    ensureOpen();
    if (m_readOnly) return;
    m_persistTimer.stop();
    m_hasPendingPersist = false;
    // The list is shared with the writer, not copied; the next change copies it on write.
    m_manifest->write(m_thoughts);
    unshareOffThread(this, m_thoughts);
}

void ThoughtShelf::scheduleDebouncedPersist() {
    ensureOpen();
    if (m_readOnly) return;
    m_hasPendingPersist = true;
    m_persistTimer.start();
}

void ThoughtShelf::rebuildIndexes() {
    m_anyMoved.reset();
    ThoughtIndex index = ThoughtIndex::of(m_thoughts);
    m_indexByID = std::move(index.byID);
    setCount(m_shelfCount, index.shelf, &ThoughtShelf::shelfCountChanged);
    setCount(m_sharedCount, index.shared, &ThoughtShelf::sharedCountChanged);
    setCount(m_trashCount, index.trash, &ThoughtShelf::trashCountChanged);
}

void ThoughtShelf::setCount(int& field, int value, void (ThoughtShelf::*changed)()) {
    if (field == value) return;
    field = value;
    emit(this->*changed)();
}

}  // namespace glimmet
