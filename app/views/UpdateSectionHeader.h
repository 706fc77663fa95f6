#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A one-line caption that opens a section of the build list: "App", "Beta", "Early Access",
    "Rollbacks", "Add-ons" or a free text. It lets mouse clicks through to what lies below it
    (the list's filter switches share the first header's strip). Message thread only.
*/
class UpdateSectionHeader : public zq::View::ZDNComponentT<juce::Component>
{
public:
    /** The caption of a build channel's section (a Channel value: beta, early access, app, add-ons, rollbacks); empty for others. */
    explicit UpdateSectionHeader (int kind);

    /** A caption of its own. */
    explicit UpdateSectionHeader (juce::String text);

    ~UpdateSectionHeader() override;

    [[nodiscard]] const juce::String& getText() const noexcept { return text; }

    /** The caption for a section kind; empty for an unknown kind. */
    [[nodiscard]] static juce::String getTextForKind (int kind);

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    juce::Font font { juce::Font::getDefaultSansSerifFontName(), 10.8f, juce::Font::plain };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateSectionHeader)
};
