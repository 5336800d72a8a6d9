#pragma once

#include <QString>

#include <optional>

namespace glimmet {

// Names that come from outside (the manifest, a sidecar, the network) are reduced to their last path
// component before any path is built from them. "", ".", "..", and the store's own names
// ("Shelf.json", "Shared", "Rendered") are refused, as is a name with a NUL character or half a
// UTF-16 surrogate pair.
std::optional<QString> bareFileName(const QString& name);

// True when the name is already bare and allowed, so it can be used as it stands.
bool isSafeBareName(const QString& name);

}  // namespace glimmet
