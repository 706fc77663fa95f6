/*
 * Declares the palette leaf, which overrides only the two queries on its colour; resetting and
 * setting run through ThemeItem's own versions.
 */
#pragma once

#include "ThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** A palette colour of the scheme. */
class PaletteThemeItem : public ThemeItem
{
public:
    PaletteThemeItem (int paletteId, std::string itemName, std::uint64_t itemFlags);

    [[nodiscard]] std::optional<juce::Colour> getCurrentColour() const override;
    [[nodiscard]] bool isModified() const override;
};
} // namespace zq::View::Presentation::Themes::Palettor
