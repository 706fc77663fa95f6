#pragma once

#include "ColorRule.h"
#include "ThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** The theme-colour tree, built on first use and kept until process exit. Message thread only. */
[[nodiscard]] ThemeItem& getThemeTree();

/** The item of the tree that stands for the palette or element colour of the reference, or null. */
[[nodiscard]] ThemeItem* findThemeItem (const ColorRef& ref);
} // namespace zq::View::Presentation::Themes::Palettor
