/*
 * Looks up an element colour and its modified state in the shared colour scheme by the item's id
 * at each call, so this class keeps no copy that could go stale.
 */
#include "UiElementThemeItem.h"

#include "ColorScheme.h"

namespace zq::View::Presentation::Themes::Palettor
{
UiElementThemeItem::UiElementThemeItem (int elementId, std::string itemName, std::uint64_t itemFlags) :
    ThemeItem (elementColour, elementId, std::move (itemName), {}, itemFlags)
{
}

std::optional<juce::Colour> UiElementThemeItem::getCurrentColour() const
{
    return ColorScheme::getInstance().getElementColor (getId());
}

bool UiElementThemeItem::isModified() const
{
    return ColorScheme::getInstance().isElementColorModified (getId());
}
} // namespace zq::View::Presentation::Themes::Palettor
