#pragma once

#include <QString>

namespace glimmet {

inline constexpr char kBundleIdentifier[] = "dev.kestrow.glimmet";

// $XDG_DATA_HOME/dev.kestrow.glimmet (default ~/.local/share/dev.kestrow.glimmet).
QString appDataFolder();
// The Captures folder inside the app's data folder.
QString defaultCapturesFolder();
// $XDG_CONFIG_HOME/dev.kestrow.glimmet (default ~/.config/dev.kestrow.glimmet).
QString appConfigFolder();
// $XDG_CONFIG_HOME (default ~/.config).
QString configHome();

}  // namespace glimmet
