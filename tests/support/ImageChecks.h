#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dorvane::test
{
/** Whether the two images have the same size and the same colour at every pixel. */
[[nodiscard]] bool sameImages (const juce::Image& a, const juce::Image& b);

/** Whether every pixel of the image is fully transparent: nothing was drawn into it. */
[[nodiscard]] bool isBlank (const juce::Image& image);

/** The largest alpha of any pixel of the image. */
[[nodiscard]] int maximumAlpha (const juce::Image& image);
} // namespace dorvane::test
