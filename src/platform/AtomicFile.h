#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>

namespace glimmet {

// Writes the whole file or nothing: the bytes go to a temporary file in the same folder, are flushed
// to disk, and then replace the old file by rename. Readers never see a half-written file.
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);

// Makes the entries of a folder durable (a rename or link into it) once its files are.
void syncFolder(const QString& folder);

}  // namespace glimmet
