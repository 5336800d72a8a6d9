#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <memory>

namespace glimmet {

class ActiveWriters;

// The export folder of one revision of a thought, "Shared/<REVISION>" in the Captures folder, and the
// only way files get into it. Each file is written under a hidden temporary name beside its place, held
// for the sweep from before it exists, synced, and only then given its name: a copy cut short by a crash
// or a full disk is never taken for a whole one, and the stray it leaves is removed by the next copy
// into the folder or by the sweep. Any thread.
class ExportFolder {
public:
    ExportFolder(QString root, const QUuid& revision, std::shared_ptr<ActiveWriters> writers);

    const QString& path() const { return m_path; }
    // The folder made, with the temporaries of copies cut short removed (those a copy still fills stay).
    Result<void> prepare() const;

    enum class Existing { keep, replace };
    // Copies a regular file (a pipe or a link in its place fails, without waiting on it) to `target`
    // inside the folder; an existing target is kept.
    Result<void> copy(const QString& source, const QString& target) const;
    // Writes the bytes to `target` inside the folder.
    Result<void> write(const QString& target, const QByteArray& bytes, Existing existing) const;

private:
    template <typename Fill>
    Result<void> place(const QString& target, Existing existing, Fill fill) const;

    QString m_path;
    // The folder as the writers name it: "Shared/<REVISION>".
    QString m_relative;
    std::shared_ptr<ActiveWriters> m_writers;
};

}  // namespace glimmet
