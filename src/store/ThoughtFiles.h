#pragma once

#include "store/Thought.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace glimmet::thoughtFiles {

// Adds the names a thought owns without reading anything: each capture, its sidecar, a sidecar set
// aside unread and still-frame movie, and the thought's voice memos.
void registerCaptureNames(const Thought& thought, QSet<QString>& names);

// Adds the root names a thought owns: each capture, its sidecar and still-frame movie, the narration
// its readable sidecar names, and the thought's voice memos. When a sidecar exists but cannot be read,
// the names of its narration are unknown; the prefix they all start with ("a-voice-" for a.png) goes to
// `unreadTakePrefixes` when the caller asks for it, as it does while a sidecar set aside unread is there. Reads
// sidecars that changed since they were last read; safe on any thread.
void registerThoughtFiles(const QString& root, const Thought& thought, QSet<QString>& names,
                          QStringList* unreadTakePrefixes = nullptr);

// True when the name begins with one of the prefixes.
bool startsWithAny(const QString& name, const QStringList& prefixes);

}  // namespace glimmet::thoughtFiles
