#pragma once

#include <zq/view/components/Label.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::Features
{
/**
    Covers a view while something runs in the background: a flat background, a spinning wait
    animation in the middle and a one-line text under it. It starts hidden.

    show and hide may be called from any thread (the code that knows that work has started or
    ended often runs on a worker); everything else runs on the message thread.
*/
class ActivityOverlay : public juce::Component
{
public:
    /** The spinning wait animation: 40 x 40, hidden and still until started; repaints every 100 ms while its timer runs. */
    class Spinner : public juce::Component, public juce::Timer
    {
    public:
        Spinner();

        /** The look-and-feel's spinning wait animation over the whole spinner, white at alpha 0.7. */
        void paint (juce::Graphics& g) override;

        /** Repaints the whole spinner. */
        void timerCallback() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Spinner)
    };

    /** The overlay with its text (white, centred) over the background colour; hidden. */
    ActivityOverlay (const juce::String& text, juce::Colour background);

    ~ActivityOverlay() override;

    /**
        Any thread. Shows the overlay and starts the spinner (its timer at 100 ms). Off the message
        thread it waits for the message-manager lock and does the work while holding it.
    */
    void show();

    /** Any thread. Hides the overlay and stops and hides the spinner, as show does. */
    void hide();

    /** Sets the text without notification. */
    void setText (const juce::String& text);

    /** The spinner. */
    [[nodiscard]] Spinner& getSpinner() noexcept { return spinner; }

    /** The text label. */
    [[nodiscard]] View::Components::Label& getLabel() noexcept { return label; }

    /** Fills the whole overlay with the background colour. */
    void paint (juce::Graphics& g) override;

    /** The spinner (30 x 30) in the middle; the label (full width, 20 high) centred 30 pixels below the middle. */
    void resized() override;

private:
    Spinner spinner;
    View::Components::Label label;
    juce::Colour backgroundColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivityOverlay)
};
} // namespace zq::Features
