#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zq::View::Presentation
{
/**
    The process-wide adjustment every style colour passes through: a hue offset, a saturation
    factor and a brightness factor (0.5 each is neutral), and a bypass flag that is set, so that
    colours pass unchanged. Message thread only.
*/
class ColourAdjustment
{
public:
    /** The process-wide adjustment. */
    static ColourAdjustment& getInstance();

    /** The colour adjusted (unchanged while bypassed). */
    [[nodiscard]] juce::Colour apply (juce::Colour colour) const;

    float hueOffset = 0.5f;
    float saturationFactor = 0.5f;
    float brightnessFactor = 0.5f;
    bool bypass = true;
};
} // namespace zq::View::Presentation
