#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

namespace zq::View::Components
{
/**
    The framework's message bubble, fading out over 250 ms, drawing its laid-out message itself:
    inset 10 pixels across, 6 pixels from the top for a single line and 7 for more. The bubble
    around it is drawn by the look-and-feel. Message thread only.
*/
class BubbleMessage : public juce::BubbleMessageComponent
{
public:
    /** How long the bubble takes to fade out when its time is up. */
    static constexpr int fadeOutLengthMs = 250;

    BubbleMessage();

    /** Draws the message in its attributed colours into (10, y, width - 20, height - 14). */
    void paintContent (juce::Graphics& g, int width, int height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BubbleMessage)
};
} // namespace zq::View::Components
