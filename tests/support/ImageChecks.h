#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace dorvane::test
{
/** A question asked of one pixel's colour. */
using PixelTest = std::function<bool (juce::Colour)>;

/** Whether the two images have the same size and the same colour at every pixel. */
[[nodiscard]] bool sameImages (const juce::Image& a, const juce::Image& b);

/** Whether every pixel of the image is fully transparent: nothing was drawn into it. */
[[nodiscard]] bool isBlank (const juce::Image& image);

/** The largest alpha of any pixel of the image. */
[[nodiscard]] int maximumAlpha (const juce::Image& image);

/** How many pixels of the area (clipped to the image) pass the test. */
[[nodiscard]] int countPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test);

/** How many pixels of the whole image pass the test. */
[[nodiscard]] int countPixels (const juce::Image& image, const PixelTest& test);

/** The smallest rectangle holding every pixel of the area (clipped to the image) that passes the test; empty when none does. */
[[nodiscard]] juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test);

/** The same over the whole image. */
[[nodiscard]] juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const PixelTest& test);

/** The first pixel of the area (clipped to the image, rows top to bottom) with the highest score; transparent black for an empty area. */
[[nodiscard]] juce::Colour pixelWithMost (const juce::Image& image, juce::Rectangle<int> area, const std::function<int (juce::Colour)>& score);

/** The pixel of an ARGB image as it is stored: premultiplied by its alpha, in native order. */
[[nodiscard]] juce::uint32 storedArgbAt (const juce::Image& image, int x, int y);
} // namespace dorvane::test
