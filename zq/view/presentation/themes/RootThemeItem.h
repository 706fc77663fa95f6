#pragma once

#include "GroupThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** The root of the theme tree. */
class RootThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};
} // namespace zq::View::Presentation::Themes::Palettor
