/*
 * Decodes embedded image data into drawables, keeps them by data address and makes recoloured
 * copies. A coloured request goes through the plain lookup, which decodes only on a miss, and then
 * edits a copy. A timer started by the constructor purges entries that were not asked for again.
 */
#include "ImageCache.h"

namespace zq::View::Presentation
{
namespace
{
ImageCache* instance = nullptr;
bool constructing = false;

constexpr juce::uint32 secondPlaceholder = 0xff123456;
constexpr juce::uint32 secondPlaceholderHalf = 0x80123456;
constexpr juce::uint32 thirdPlaceholder = 0xff234567;
} // namespace

ImageCache* ImageCache::getInstance()
{
    // The flag makes a nested call during construction return null instead of starting a second
    // cache.
    if (instance == nullptr && ! constructing)
    {
        constructing = true;
        instance = new ImageCache();
        constructing = false;
    }

    return instance;
}

ImageCache::ImageCache()
{
    startTimer (purgePeriodMs);
}

ImageCache::~ImageCache()
{
    stopTimer();

    if (instance == this)
        instance = nullptr;
}

const std::shared_ptr<juce::Drawable>& ImageCache::getDrawable (const void* data, size_t size)
{
    if (auto found = entries.find (data); found != entries.end())
    {
        // The count only grows, so an entry fetched twice survives all later purges, while one
        // fetched once goes at the next.
        ++found->second.useCount;
        return found->second.drawable;
    }

    // Data that fails to decode is stored as an empty drawable too, which avoids decoding it again
    // at each request until a purge. Adding entries leaves references to existing ones valid;
    // erasing an entry ends its own.
    return entries.emplace (data, Entry { createDrawable (data, size), 1 }).first->second.drawable;
}

std::unique_ptr<juce::Drawable> ImageCache::getColouredDrawable (const void* data,
                                                                 size_t size,
                                                                 std::optional<juce::Colour> mainColour,
                                                                 std::optional<juce::Colour> secondColour,
                                                                 std::optional<juce::Colour> thirdColour)
{
    const auto& cached = getDrawable (data, size);

    if (cached == nullptr)
        return {};

    // The cached drawable is never recoloured: every copy starts from its black parts.
    auto copy = cached->createCopy();

    if (mainColour.has_value())
        copy->recolourTo (*mainColour);

    if (secondColour.has_value())
    {
        // The replacements run one after another on the same copy, so a second colour equal to the
        // third placeholder is replaced again below.
        copy->replaceColour (juce::Colour (secondPlaceholder), *secondColour);
        // The alpha is set, not scaled: a second colour of 0x40ff0000 gives 0x80ff0000 here. The
        // cast selects the byte overload over the one taking a float.
        copy->replaceColour (juce::Colour (secondPlaceholderHalf), secondColour->withAlpha (static_cast<juce::uint8> (0x80)));
    }

    if (thirdColour.has_value())
        copy->replaceColour (juce::Colour (thirdPlaceholder), *thirdColour);

    return copy;
}

void ImageCache::purge()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        if (it->second.useCount == 1)
            it = entries.erase (it);
        else
            ++it;
    }
}

void ImageCache::timerCallback()
{
    purge();
}

std::shared_ptr<juce::Drawable> ImageCache::createDrawable (const void* data, size_t size)
{
    if (data == nullptr || size <= 4)
        return {};

    // Encoded images are tried first; only data no image format accepts is read as text and parsed
    // as SVG.
    if (auto image = juce::ImageFileFormat::loadFrom (data, size); image.isValid())
    {
        auto drawable = std::make_shared<juce::DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }

    const auto text = juce::String::createStringFromData (data, static_cast<int> (size));

    if (auto xml = juce::parseXMLIfTagMatches (text, "svg"))
        return std::shared_ptr<juce::Drawable> (juce::Drawable::createFromSVG (*xml));

    return {};
}
} // namespace zq::View::Presentation
