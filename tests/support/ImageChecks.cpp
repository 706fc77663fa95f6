/*
 * Walks images pixel by pixel so that tests can compare, count, locate or pick out colours. The
 * scans that take an area first clip it to the image, and the whole-image variants pass the
 * image's own bounds to them. Blankness and largest alpha are answered by the counting and
 * best-pixel scans. Reading stored pixels is separate, since getPixelAt() gives colours without
 * the premultiplication.
 */
#include "ImageChecks.h"

#include <algorithm>

namespace dorvane::test
{
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    // Must come first: the loops take their limits from a alone, so equal bounds keep every read
    // inside b as well.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool isBlank (const juce::Image& image)
{
    return countPixels (image, [] (juce::Colour c) { return c.getAlpha() != 0; }) == 0;
}

int maximumAlpha (const juce::Image& image)
{
    // An image without pixels gives 0, because pixelWithMost() then returns transparent black.
    return pixelWithMost (image, image.getBounds(), [] (juce::Colour c) { return (int) c.getAlpha(); }).getAlpha();
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

int countPixels (const juce::Image& image, const PixelTest& test)
{
    return countPixels (image, image.getBounds(), test);
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, juce::Rectangle<int> area, const PixelTest& test)
{
    area = area.getIntersection (image.getBounds());
    juce::Rectangle<int> result;
    // Marks whether result holds a pixel yet, so that the first hit replaces the empty rectangle
    // instead of being joined to it. Hits at (2, 3) and (5, 4) give x 2, y 3, width 4, height 2.
    bool any = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                result = any ? result.getUnion (pixel) : pixel;
                any = true;
            }

    return result;
}

juce::Rectangle<int> boundsOfPixels (const juce::Image& image, const PixelTest& test)
{
    return boundsOfPixels (image, image.getBounds(), test);
}

juce::Colour pixelWithMost (const juce::Image& image, juce::Rectangle<int> area, const std::function<int (juce::Colour)>& score)
{
    area = area.getIntersection (image.getBounds());

    // The first pixel is read as the starting best below, which needs at least one pixel in the
    // area.
    if (area.isEmpty())
        return {};

    auto best = image.getPixelAt (area.getX(), area.getY());
    auto bestScore = score (best);

    // The strict comparison keeps the earliest pixel on a tie: scores 3, 7, 7 return the second
    // pixel. Starting from a real pixel also lets negative scores work.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto c = image.getPixelAt (x, y); score (c) > bestScore)
            {
                best = c;
                bestScore = score (c);
            }

    return best;
}

juce::uint32 storedArgbAt (const juce::Image& image, int x, int y)
{
    // The cast below reads the bytes as PixelARGB, which fits this format only. The point must lie
    // inside the image.
    jassert (image.getFormat() == juce::Image::ARGB);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    return reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (x, y))->getNativeARGB();
}
} // namespace dorvane::test
