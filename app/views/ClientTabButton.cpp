#include "ClientTabButton.h"

#include <app/BuildModel.h>

#include <algorithm>

namespace
{
using ClientId = ClientTabButton::ClientId;

struct TabName
{
    ClientId id;
    const char* text;
};

constexpr TabName tabNames[] {
    { ClientId::Qlb, "Brindlex by Vantrel" },
    { ClientId::Orvix, "Brindlex Orvix" },
    { ClientId::Lumo, "Brindlex Lumo" },
    { ClientId::Dorvane, "Brindlex Dorvane" },
    { ClientId::Instruments, "Brindlex Sonvalia" },
    { ClientId::Thwackel, "Brindlex Thwackel" },
    { ClientId::Kettrune, "Brindlex Kettrune" },
    { ClientId::Palettor, "Palettor" },
    { ClientId::HelpDocs, "Tessarin" },
    { ClientId::HelpDocsLumo, "Brindlex Lumo Tessarin" },
    { ClientId::HelpDocsOrvix, "Brindlex Orvix Tessarin" },
    { ClientId::HelpDocsQlb, "Qlb Tessarin" },
    { ClientId::Rzk, "Grevolt RZ-K" },
    { ClientId::Tonavik, "Sarvell Tonavik Trial" },
    { ClientId::Basalplug, "Brindlex Basalplug" },
    { ClientId::Quorvex, "Exactra" },
    { ClientId::Stripvane, "Stripvane Modules" },
    { ClientId::ZelToScriptolo, "ZEL to Scriptolo Converter" },
};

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
    for (const auto& row : tabNames)
        if (row.id == productToName)
            return row.text;

    return {};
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
