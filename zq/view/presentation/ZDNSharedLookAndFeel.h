#pragma once

#include "LookAndFeel.h"

#include <memory>

namespace zq::View::Presentation
{
/**
    The look-and-feel shared by the family's programs; each program derives its own from it.
    It is installed as the desktop's default before any window exists.

    The first live instance registers the embedded interface font as the default sans-serif
    typeface (family name "Beausite Classic") and makes the shared default font (12.0, plain);
    the last one to go releases them. Message thread only.
*/
class ZDNSharedLookAndFeel : public LookAndFeel
{
public:
    ZDNSharedLookAndFeel();
    ~ZDNSharedLookAndFeel() override;

    /** The shared default font (the embedded face, 12.0, plain). */
    [[nodiscard]] virtual const juce::Font& getDefaultFont();

    /** An owned copy of a logo (1, 2, or the default for any other type) in the scheme's colours 2017, 2018 and 2019. */
    [[nodiscard]] std::unique_ptr<juce::Drawable> getLogo (int type);

    /** The fixed colours of the shared look-and-feel (ids 0, 100, 101, 10016 to 10029). */
    void addColours (juce::LookAndFeel_V4::ColourScheme& scheme) override;

    /** The family name the embedded font is registered under while an instance lives; empty otherwise. */
    [[nodiscard]] static juce::String getSharedFamilyName();

    /** The number of live instances. */
    [[nodiscard]] static int getInstanceCount() noexcept;

    /** The embedded typeface while an instance lives. */
    [[nodiscard]] static juce::Typeface::Ptr getSharedTypeface();

    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    juce::Font getSliderPopupFont (juce::Slider&) override;

private:
    void registerEmbeddedFont();
    static void releaseSharedResources();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZDNSharedLookAndFeel)
};

/**
    The desktop's default look-and-feel as the shared one (the desktop is created when there is
    none yet). Throws std::runtime_error when the default look-and-feel is of another class: the
    program installs its own before anything asks, and tests install it in their fixtures.
*/
ZDNSharedLookAndFeel& GetLookAndFeel();
} // namespace zq::View::Presentation
