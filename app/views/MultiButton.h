#pragma once

#include <zq/view/components/Button.h>

/**
    The main button of a build row: the in-house button with a download bar over its face. The
    bar covers the part of the width that the progress gives, in white at alpha 0x4C, rounded as
    the face. Message thread only.
*/
class MultiButton : public zq::View::Components::Button
{
public:
    MultiButton() = default;

    /** The download progress shown, 0 to 1; 0 shows no bar. */
    float progress = 0.0f;

protected:
    /** @internal */
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiButton)
};
