#include "UpdateSectionHeader.h"

UpdateSectionHeader::UpdateSectionHeader (int kind) :
    UpdateSectionHeader (getTextForKind (kind))
{
}

UpdateSectionHeader::UpdateSectionHeader (juce::String textToShow) :
    text (std::move (textToShow))
{
    setInterceptsMouseClicks (false, false);
}

UpdateSectionHeader::~UpdateSectionHeader() = default;

juce::String UpdateSectionHeader::getTextForKind (int kind)
{
    switch (kind)
    {
        case 0: return "Beta";
        case 1: return "Early Access";
        case 2: return "App";
        case 3: return "Add-ons";
        case 4: return "Rollbacks";
        default: return {};
    }
}

void UpdateSectionHeader::paint (juce::Graphics& g)
{
    g.setColour (findColour (0x30000503).withAlpha (static_cast<juce::uint8> (0x99)));
    g.setFont (font);
    g.drawText (text, juce::Rectangle<float> (10.0f, 0.0f, juce::jmax (0.0f, static_cast<float> (getWidth()) - 20.0f), static_cast<float> (getHeight())), juce::Justification::centredLeft, true);
}
