/*
 * Backs a palette leaf with the ColorScheme singleton: the item holds no colour, so each query
 * passes its id and gets the scheme's state at that moment.
 */
#include "PaletteThemeItem.h"

#include "ColorScheme.h"

namespace zq::View::Presentation::Themes::Palettor
{
PaletteThemeItem::PaletteThemeItem (int paletteId, std::string itemName, std::uint64_t itemFlags) :
    ThemeItem (paletteColour, paletteId, std::move (itemName), {}, itemFlags)
{
}

std::optional<juce::Colour> PaletteThemeItem::getCurrentColour() const
{
    return ColorScheme::getInstance().getPaletteColor (getId());
}

bool PaletteThemeItem::isModified() const
{
    return ColorScheme::getInstance().isPaletteColorModified (getId());
}
} // namespace zq::View::Presentation::Themes::Palettor
