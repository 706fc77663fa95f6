#include "ClientTabButton.h"

#include <app/BuildModel.h>
#include <app/DorvaneApplication.h>

#include <algorithm>

namespace
{
// The selection bar and the dot take this colour of the tab's own.
constexpr int markColourId = zq::View::Components::Button::onForegroundColourId;
} // namespace

ClientTabButton::ClientTabButton (ClientId productToShow) :
    zq::View::Components::Button (0),
    product (productToShow)
{
    const auto name = getDisplayName (productToShow);
    setName (name);
    setButtonText (name);
    horizontalContent = 0;

    setColour (onFaceColourId, juce::Colours::transparentBlack);
    setColour (onForegroundColourId, juce::Colours::white);
}

ClientTabButton::~ClientTabButton() = default;

juce::String ClientTabButton::getDisplayName (ClientId productToName)
{
    // The product's long name, the same that the tab's tooltip and the rest of the program use.
    return DorvaneApplication::getProductName (productToName, false);
}

juce::Rectangle<float> ClientTabButton::getDotBounds() const
{
    const auto textWidth = juce::Font (12.0f).getStringWidthFloat (getButtonText());
    return { textWidth + 12.0f, static_cast<float> (getHeight() - 6) / 2.0f, 6.0f, 6.0f };
}

void ClientTabButton::paintOverChildren (juce::Graphics& g)
{
    const auto mark = findColour (markColourId);
    const auto w = getWidth();
    const auto h = getHeight();

    if (getToggleState())
    {
        g.setColour (mark);
        g.fillRect (0, 3, std::min (w, 1), std::max (h - 6, 0));
    }

    if (status < static_cast<int> (VersionStatus::Installed))
    {
        g.setColour (mark.withAlpha (static_cast<juce::uint8> (0x80)));
        g.fillRoundedRectangle (getDotBounds(), 3.0f);
    }
}
