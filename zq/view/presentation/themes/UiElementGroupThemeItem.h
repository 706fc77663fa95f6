#pragma once

#include "GroupThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** The group of interface element colours. */
class UiElementGroupThemeItem : public GroupThemeItem
{
public:
    using GroupThemeItem::GroupThemeItem;
};
} // namespace zq::View::Presentation::Themes::Palettor
