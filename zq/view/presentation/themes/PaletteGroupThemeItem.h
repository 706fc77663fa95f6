#pragma once

#include "GroupThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** The group of palette colours. */
class PaletteGroupThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};
} // namespace zq::View::Presentation::Themes::Palettor
