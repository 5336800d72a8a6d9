#pragma once

#include <QString>

namespace glimmet {

// The page shown in the island. shelf, recent (the Shared gallery) and trash are the gallery pages;
// pill is the collapsed bar after a copy or a save.
enum class Page { home, editor, shelf, recent, trash, pill };

QString pageName(Page page);
inline bool isGalleryPage(Page page) { return page == Page::shelf || page == Page::recent || page == Page::trash; }

// The modifier whose meaning the copy button previews while it is held.
enum class CopyModifier { none, shift, option };

QString copyModifierName(CopyModifier modifier);

}  // namespace glimmet
