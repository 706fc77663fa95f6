/*
 * Shifts a colour's hue and scales its saturation and brightness, keeping its alpha.
 */
#include "ColourAdjustment.h"

#include <algorithm>
#include <cmath>

namespace zq::View::Presentation
{
ColourAdjustment& ColourAdjustment::getInstance()
{
    static ColourAdjustment instance;
    return instance;
}

juce::Colour ColourAdjustment::apply (juce::Colour colour) const
{
    if (bypass)
        return colour;

    float hue = 0.0f, saturation = 0.0f, brightness = 0.0f;
    colour.getHSB (hue, saturation, brightness);

    // Hue is circular, so only the fraction is kept: hue 0.9 with offset 0.75 gives 2.15, which
    // wraps to 0.15.
    const auto shifted = hueOffset - 0.5f + hue + 1.0f;
    hue = shifted - std::floor (shifted);
    saturation = std::clamp (saturation * saturationFactor * 2.0f, 0.0f, 1.0f);
    brightness = std::clamp (brightness * brightnessFactor * 2.0f, 0.0f, 1.0f);
    return juce::Colour (hue, saturation, brightness, colour.getAlpha());
}
} // namespace zq::View::Presentation
