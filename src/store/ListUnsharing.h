#pragma once

#include "store/Thought.h"

#include <QList>
#include <QObject>

namespace glimmet {

// A list shared with a reader on another thread (the manifest writer, a running sweep) is copied by the
// next change on the main thread, and at tens of thousands of thoughts that copy is a frame or more.
// Makes the list's own copy on a thread of its own instead and puts it in place on the owner's thread
// while the list is still the one it copied; what that lets go of is dropped on the copying thread too.
// `list` lives as long as `owner`.
void unshareOffThread(QObject* owner, QList<Thought>& list);

// Blocks until every copy asked for so far is made, and the lists let go of are dropped.
void waitForUnsharing();

}  // namespace glimmet
