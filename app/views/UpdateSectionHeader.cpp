/*
 * Holds one caption, either given directly or looked up from a channel value, and paints it dimmed
 * on a single line.
 */
#include "UpdateSectionHeader.h"

#include <zq/features/update/CatalogTypes.h>

UpdateSectionHeader::UpdateSectionHeader (int kind) :
    UpdateSectionHeader (getTextForKind (kind))
{
}

UpdateSectionHeader::UpdateSectionHeader (juce::String textToShow) :
    text (std::move (textToShow))
{
    // The second false covers child components too.
    setInterceptsMouseClicks (false, false);
}

UpdateSectionHeader::~UpdateSectionHeader() = default;

juce::String UpdateSectionHeader::getTextForKind (int kind)
{
    using Channel = zq::Features::Update::Channel;

    // A number that matches no channel lands in the default case, so callers may pass any int.
    switch (static_cast<Channel> (kind))
    {
        case Channel::Beta: return "Beta";
        case Channel::EarlyAccess: return "Early Access";
        case Channel::Production: return "App";
        case Channel::AddOns: return "Add-ons";
        case Channel::Rollback: return "Rollbacks";
        case Channel::Unknown:
        default: return {};
    }
}

void UpdateSectionHeader::paint (juce::Graphics& g)
{
    g.setColour (findColour (0x30000503).withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (font);
    // Keeps 10 pixels free at each side, never below zero width; a caption too long for the rest
    // ends in an ellipsis.
    g.drawText (text, juce::Rectangle<float> (10.0f, 0.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 20.0f), static_cast<float> (getHeight())), juce::Justification::centredLeft, true);
}
