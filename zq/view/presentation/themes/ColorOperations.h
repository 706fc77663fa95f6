#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace zq::View::Presentation::Themes
{
/**
    The colour operations of the colour rules, by number:
    1 with alpha, 2 with multiplied alpha, 3 to 5 brightness toward contrast / white / black,
    6 darker, 7 brighter, 8 with brightness, 9 interpolated with the other colour, 10 and 11 shift
    lightness darker / lighter, 12 and 13 contrast by lightness preferring darker / lighter.
    Any other number leaves the colour unchanged.
*/
[[nodiscard]] juce::Colour applyColorOp (juce::Colour colour, int op, std::optional<juce::Colour> other, float amount);

/** Operations 3 to 5: brightness moved toward a target (mode 0 contrast, 1 white, 2 black). */
[[nodiscard]] juce::Colour adjustBrightnessToward (juce::Colour colour, std::optional<juce::Colour> other, float amount, int mode);

/** Operations 10 and 11: lightness shifted darker or lighter, bouncing off the ends of the range. */
[[nodiscard]] juce::Colour shiftLightness (juce::Colour colour, float amount, bool lighten);

/** Operations 12 and 13: a colour whose perceived brightness differs by an amount-dependent step. */
[[nodiscard]] juce::Colour contrastByLightness (juce::Colour colour, float amount, bool preferLighter);
} // namespace zq::View::Presentation::Themes
