#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace glimmet::sidecarVoices {

// What the sweep and the storage summary need of a capture's sidecar: the narration files it names,
// as written there. Empty when the capture has no sidecar; none when it has one that cannot be read.
// A sidecar is parsed again only once it changed: a small cache keeps each answer with the file's
// device, inode, size and modification time to the nanosecond. Safe on any thread.
std::optional<QStringList> of(const QString& mediaPath);

}  // namespace glimmet::sidecarVoices
