#pragma once

#include "store/Thought.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace glimmet {

// The working files that thoughts still kept (on the list, or waiting in the undo window) use. Two
// thoughts, or two entries of one thought, may name the same capture, and a.png and a.mp4 share a.json,
// so a deletion asks here before it removes anything.
class WorkingFileUse {
public:
    WorkingFileUse(QString root, const QList<Thought>& kept);

    // The bare name is a capture entry of a kept thought.
    bool usesCapture(const QString& name) const { return m_captures.contains(name); }
    // Any file of the root a kept thought uses: a capture, its sidecar or still-frame movie, a voice
    // memo, or narration its sidecar names. The kept sidecars are read on the first question that needs them.
    bool usesRootFile(const QString& name);
    // An entry of the render cache that renders a kept capture.
    bool usesRender(const QString& entry) const;
    bool usesExportFolder(const QUuid& revision) const { return m_revisions.contains(revision); }

private:
    void readSidecars();

    QString m_root;
    QSet<QString> m_captures;
    QSet<QString> m_named;
    QSet<QUuid> m_revisions;
    // Kept sidecars that could not be read name narration we cannot list; their takes are kept by name.
    QList<QString> m_unreadTakePrefixes;
    std::optional<QSet<QString>> m_narration;
};

}  // namespace glimmet
