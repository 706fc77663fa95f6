/*
 * Adds no state to ThemeItem: both overrides look the element up in the colour scheme by the id
 * passed at construction.
 */
#pragma once

#include "ThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
/** An element colour of the scheme. */
class UiElementThemeItem : public ThemeItem
{
public:
    UiElementThemeItem (int elementId, std::string itemName, std::uint64_t itemFlags);

    [[nodiscard]] std::optional<juce::Colour> getCurrentColour() const override;
    [[nodiscard]] bool isModified() const override;
};
} // namespace zq::View::Presentation::Themes::Palettor
