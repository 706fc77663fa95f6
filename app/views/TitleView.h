#pragma once

#include <zq/view/components/Button.h>
#include <zq/view/components/DrawableImage.h>

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The 56-pixel strip at the top of the main window: the program's logo above a button with the
    program's name and version, whose click checks every product for updates again. The strip is
    also the window's drag area: pressing and dragging on it moves the window, a double-click
    maximises or restores it. Message thread only.
*/
class TitleView : public juce::Component
{
public:
    TitleView();
    ~TitleView() override;

    /** The four mouse callbacks hand the event to the main document window's mouse hooks. */
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** Paints nothing: the main component's background shows through. */
    void paint (juce::Graphics& g) override;

    /** The logo centred at the top, the button centred below it. */
    void resized() override;

    /** The logo and the title button. */
    [[nodiscard]] zq::View::Components::DrawableImage& getLogo() noexcept { return logo; }
    [[nodiscard]] zq::View::Components::Button& getTitleButton() noexcept { return titleButton; }

    /** The width the title button takes for its text. */
    [[nodiscard]] int getTitleButtonWidth() const;

private:
    zq::View::Components::DrawableImage logo;
    zq::View::Components::Button titleButton;
    juce::Font measuringFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleView)
};
