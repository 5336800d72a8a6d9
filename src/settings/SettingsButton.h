#pragma once

#include <QPushButton>

namespace glimmet {

// The small push button of a settings row; it keeps its own size. Destructive ones read red.
QPushButton* smallSettingsButton(const QString& title, bool destructive = false);

}  // namespace glimmet
