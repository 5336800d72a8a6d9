#pragma once

#include "platform/Date.h"
#include "platform/Result.h"
#include "store/Thought.h"

#include <QByteArray>
#include <QList>

namespace glimmet {

// "Shelf.json": one compact JSON array of thoughts, newest first. One bad object makes the whole
// manifest unreadable, so a damaged file is never half-loaded and then overwritten.
Result<QList<Thought>> decodeManifest(const QByteArray& bytes, Date now);
QByteArray encodeManifest(const QList<Thought>& thoughts);

}  // namespace glimmet
