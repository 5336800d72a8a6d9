#pragma once

#include "platform/Date.h"
#include "store/ActiveWriters.h"
#include "store/Thought.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace glimmet {

// The capture store: owns the list of thoughts, the Captures folder they live in and its manifest
// "Shelf.json". Confined to the main thread. Never throws to its callers: trouble opening the folder
// or the manifest leaves a read-only store with an `issue`.
class ThoughtShelf : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<glimmet::Thought> thoughts READ thoughts NOTIFY thoughtsChanged)
    Q_PROPERTY(int shelfCount READ shelfCount NOTIFY shelfCountChanged)
    Q_PROPERTY(int sharedCount READ sharedCount NOTIFY sharedCountChanged)
    Q_PROPERTY(int trashCount READ trashCount NOTIFY trashCountChanged)
    Q_PROPERTY(QString issue READ issue WRITE setIssue NOTIFY issueChanged)
    Q_PROPERTY(QSet<QString> preparing READ preparing WRITE setPreparing NOTIFY preparingChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY readOnlyChanged)

public:
    static inline const QString kOpenIssue = QStringLiteral("Couldn’t open the shelf. Your files are still in Captures.");
    static inline const QString kSaveIssue = QStringLiteral("Couldn’t save changes. Check disk space and try again.");
    static constexpr int kDebounceMilliseconds = 250;

    explicit ThoughtShelf(QString root, QObject* parent = nullptr);
    ~ThoughtShelf() override;

    const QString& root() const { return m_root; }
    // root + "/" + the bare form of a name from outside; none for a name that must not become a path.
    std::optional<QString> fileURL(const QString& name) const;

    const QList<Thought>& thoughts() const { return m_thoughts; }
    int shelfCount() const { return m_shelfCount; }
    int sharedCount() const { return m_sharedCount; }
    int trashCount() const { return m_trashCount; }
    bool hasGalleryItems() const { return m_shelfCount + m_sharedCount + m_trashCount > 0; }

    // An empty string means no issue.
    const QString& issue() const { return m_issue; }
    void setIssue(const QString& issue);
    const QSet<QString>& preparing() const { return m_preparing; }
    void setPreparing(const QSet<QString>& names);
    bool readOnly() const { return m_readOnly; }

    // A copy of the thought with that id, or none.
    std::optional<Thought> item(const std::optional<QUuid>& id) const;

    // Writes a waiting debounced manifest write now; otherwise does nothing.
    void flushPendingPersist();

    // Names still being written into the folder; writers hold theirs so no sweep deletes them.
    const std::shared_ptr<ActiveWriters>& writers() const { return m_writers; }

    // The clock behind every date the store stamps; tests replace it.
    void setClock(std::function<Date()> clock) { m_clock = std::move(clock); }
    Date now() const { return m_clock(); }

signals:
    void thoughtsChanged();
    void shelfCountChanged();
    void sharedCountChanged();
    void trashCountChanged();
    void issueChanged();
    void preparingChanged();
    void readOnlyChanged();

protected:
    // Every assignment and in-place change of the list goes through here, so the indexes stay true.
    void setThoughts(QList<Thought> thoughts);
    void persist();
    void scheduleDebouncedPersist();

private:
    void open();
    void rebuildIndexes();
    void setCount(int& field, int value, void (ThoughtShelf::*changed)());

    QString m_root;
    QList<Thought> m_thoughts;
    int m_shelfCount = 0;
    int m_sharedCount = 0;
    int m_trashCount = 0;
    QHash<QUuid, qsizetype> m_indexByID;
    QTimer m_persistTimer;
    bool m_hasPendingPersist = false;
    QString m_issue;
    QSet<QString> m_preparing;
    bool m_readOnly = false;
    std::function<Date()> m_clock = &Date::now;
    std::shared_ptr<ActiveWriters> m_writers = ActiveWriters::create();
};

}  // namespace glimmet
