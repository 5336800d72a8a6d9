#pragma once

#include "store/FolderListing.h"
#include "store/Thought.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace glimmet::thoughtFiles {

// Adds the names a thought owns without reading anything: each capture, its sidecar, a sidecar set
// aside unread and still-frame movie, and the thought's voice memos.
void registerCaptureNames(const Thought& thought, QSet<QString>& names);

// Calls `owned` with every root name a thought owns: each capture, its sidecar, a sidecar set aside
// unread and still-frame movie, the narration its readable sidecar names, and the thought's voice
// memos. Sidecars are found in the listing of the root and read only when they changed since they
// were last read. When a sidecar exists but cannot be read, or one set aside unread is there, the
// names of its narration are unknown; the prefix they all start with ("a-voice-" for a.png) goes to
// `unreadTakePrefixes` when the caller asks for it. Safe on any thread.
void forEachOwnedName(const FolderListing& root, const Thought& thought,
                      const std::function<void(const QString&)>& owned, QStringList* unreadTakePrefixes = nullptr);
// The same names added to a set.
void registerThoughtFiles(const FolderListing& root, const Thought& thought, QSet<QString>& names,
                          QStringList* unreadTakePrefixes = nullptr);

// For every entry of the listing (by its place there), the lowest rank of the thoughts that own it
// (forEachOwnedName), `unowned` where none does. Names are looked up in the listing, so of two entries
// that read alike only the later one is marked. Large lists of thoughts are shared out among the
// threads of a walk.
std::vector<quint8> ownerRanks(const FolderListing& root, const QList<Thought>& thoughts,
                               const std::function<quint8(const Thought&)>& rank, quint8 unowned,
                               QStringList* unreadTakePrefixes = nullptr);

// True when the name begins with one of the prefixes.
bool startsWithAny(const QString& name, const QStringList& prefixes);

}  // namespace glimmet::thoughtFiles
