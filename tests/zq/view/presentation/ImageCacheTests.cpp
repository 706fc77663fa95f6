/*
 * These tests hand SVG text, broken data and an encoded PNG to the process-wide image cache and
 * check what comes back, mostly by drawing it into a small ARGB image and reading pixels. Plain
 * lookups return a reference to the cached drawable, while coloured lookups return a separate
 * object with up to three placeholder colours replaced. The cache is shared by the whole process,
 * so entries made by one test are still there for the next. The purge test therefore starts with a
 * purge and compares entry counts with a baseline instead of fixed numbers.
 */
#include <zq/view/presentation/ImageCache.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using zq::View::Presentation::ImageCache;

namespace
{
// Four 4-pixel columns: black (the main colour), 0xff123456 (second), 0x80123456 (second at half
// alpha) and 0xff234567 (third), on a 16 by 4 canvas.
constexpr const char placeholderSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"4\" viewBox=\"0 0 16 4\">"
    "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#000000\"/>"
    "<rect x=\"4\" y=\"0\" width=\"4\" height=\"4\" fill=\"#123456\"/>"
    "<rect x=\"8\" y=\"0\" width=\"4\" height=\"4\" fill=\"#12345680\"/>"
    "<rect x=\"12\" y=\"0\" width=\"4\" height=\"4\" fill=\"#234567\"/>"
    "</svg>";

// A black part and a part that already has the colour it is recoloured to.
constexpr const char blackAndRedSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"4\" viewBox=\"0 0 8 4\">"
    "<rect x=\"0\" y=\"0\" width=\"4\" height=\"4\" fill=\"#000000\"/>"
    "<rect x=\"4\" y=\"0\" width=\"4\" height=\"4\" fill=\"#ff0000\"/>"
    "</svg>";

// The image starts cleared, so pixels that the drawable leaves alone read as fully transparent.
// Drawing is unscaled, which keeps pixel coordinates equal to the SVG's own units.
juce::Image render (juce::Drawable& drawable, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    drawable.draw (g, 1.0f);
    return image;
}

juce::uint32 pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getARGB();
}

// The expectation records a failure but does not stop, so a null instance would still be
// dereferenced on the next line. Callers rely on a valid reference.
ImageCache& cache()
{
    auto* instance = ImageCache::getInstance();
    EXPECT_NE (instance, nullptr);
    return *instance;
}
} // namespace

TEST (ImageCache, IsOneInstanceForTheProcess)
{
    EXPECT_EQ (ImageCache::getInstance(), ImageCache::getInstance());
}

TEST (ImageCache, ColoursReplaceThePlaceholders)
{
    // An empty optional means that the caller passes no colour and the placeholder stays as drawn
    // in the SVG.
    struct Row
    {
        std::optional<juce::Colour> main, second, third;
        std::array<juce::uint32, 4> expected; // premultiplied pixels of the four columns
    };

    // A replaced part keeps the alpha of its placeholder and takes only the RGB of the new colour.
    // In the third row the second colour is 0x40ff0000, yet the half-transparent column is
    // expected as 0x80ff0000, while the opaque column takes 0x40ff0000 as given.
    const auto half = [] (juce::uint32 argb) { return juce::Colour (argb).withAlpha (static_cast<juce::uint8> (0x80)); };

    const Row rows[] = {
        { {}, {}, {}, { 0xff000000, 0xff123456, half (0xff123456).getPixelARGB().getNativeARGB(), 0xff234567 } },
        { juce::Colour (0xff00ff00), {}, {}, { 0xff00ff00, 0xff123456, half (0xff123456).getPixelARGB().getNativeARGB(), 0xff234567 } },
        { {}, juce::Colour (0x40ff0000), {}, { 0xff000000, juce::Colour (0x40ff0000).getPixelARGB().getNativeARGB(), half (0xffff0000).getPixelARGB().getNativeARGB(), 0xff234567 } },
        { juce::Colour (0xff000000), {}, juce::Colour (0xff0000ff), { 0xff000000, 0xff123456, half (0xff123456).getPixelARGB().getNativeARGB(), 0xff0000ff } },
    };

    for (const auto& row : rows)
    {
        // The size counts the array's terminating zero here. The broken-data test passes strlen
        // sizes without it, so the cache has to cope with both.
        auto drawable = cache().getColouredDrawable (placeholderSvg, sizeof (placeholderSvg), row.main, row.second, row.third);
        ASSERT_NE (drawable, nullptr);

        const auto image = render (*drawable, 16, 4);

        for (int column = 0; column < 4; ++column)
        {
            // Samples the middle of each 4-pixel column, at x 2, 6, 10 and 14, away from the
            // edges. The stored premultiplied value is compared because getPixelAt converts back
            // from it, which rounds for the translucent columns.
            const auto raw = dorvane::test::storedArgbAt (image, column * 4 + 2, 2);
            EXPECT_EQ (raw, row.expected[static_cast<size_t> (column)]) << "column " << column;
        }
    }
}

TEST (ImageCache, CopiesAreIndependentAndTheCachedDrawableStaysBlack)
{
    // Two requests for the same data must give two objects, or recolouring the second would change
    // the first.
    auto green = cache().getColouredDrawable (placeholderSvg, sizeof (placeholderSvg), juce::Colour (0xff00ff00));
    auto blue = cache().getColouredDrawable (placeholderSvg, sizeof (placeholderSvg), juce::Colour (0xff0000ff));
    ASSERT_NE (green, nullptr);
    ASSERT_NE (blue, nullptr);
    EXPECT_NE (green.get(), blue.get());

    EXPECT_EQ (pixel (render (*green, 16, 4), 1, 1), 0xff00ff00u);
    EXPECT_EQ (pixel (render (*blue, 16, 4), 1, 1), 0xff0000ffu);
    EXPECT_EQ (green->currentColour, juce::Colour (0xff00ff00));

    // The uncoloured lookup comes after both coloured ones, so it would show black replaced by
    // blue if either had recoloured the cached drawable itself.
    const auto& cached = cache().getDrawable (placeholderSvg, sizeof (placeholderSvg));
    ASSERT_NE (cached, nullptr);
    EXPECT_EQ (cached->currentColour, juce::Colour (0xff000000));
    EXPECT_EQ (pixel (render (*cached, 16, 4), 1, 1), 0xff000000u);
}

TEST (ImageCache, RecolouringTwiceLeavesPartsThatAlreadyHadTheColour)
{
    auto red = cache().getColouredDrawable (blackAndRedSvg, sizeof (blackAndRedSvg), juce::Colour (0xffff0000));
    ASSERT_NE (red, nullptr);

    // At this point both parts are red. The copy must carry over which parts follow the colour,
    // because matching by colour alone would turn the originally red part blue as well.
    std::unique_ptr<juce::Drawable> copy (red->createCopy());
    EXPECT_EQ (copy->currentColour, juce::Colour (0xffff0000));
    copy->recolourTo (juce::Colour (0xff0000ff));

    const auto image = render (*copy, 8, 4);
    EXPECT_EQ (pixel (image, 1, 1), 0xff0000ffu); // the black part follows the colour
    EXPECT_EQ (pixel (image, 6, 1), 0xffff0000u); // the red part was always red

    // The copy it came from is not touched.
    EXPECT_EQ (pixel (render (*red, 8, 4), 1, 1), 0xffff0000u);
}

TEST (ImageCache, DataThatIsNoDrawableGivesAnEmptyEntry)
{
    // Three ways to fail: well-formed markup whose root is not an SVG, text that is no markup, and
    // data of only three bytes.
    static constexpr const char notSvg[] = "<html><body>no picture here</body></html>";
    static constexpr const char plainText[] = "just some text";
    static constexpr const char tiny[] = "abc";

    for (const auto* data : { notSvg, plainText, tiny })
    {
        // Both lookups must answer null, so a coloured request has to notice the empty entry
        // before it copies or recolours anything.
        EXPECT_EQ (cache().getDrawable (data, std::strlen (data)), nullptr) << data;
        EXPECT_EQ (cache().getColouredDrawable (data, std::strlen (data), juce::Colours::white), nullptr) << data;
    }

    // A null pointer with a non-zero size must be turned away without reading the 100 bytes it
    // claims.
    EXPECT_EQ (cache().getDrawable (nullptr, 100), nullptr);
}

TEST (ImageCache, EncodedImagesBecomeDrawableImages)
{
    juce::Image image (juce::Image::ARGB, 3, 2, true);
    image.setPixelAt (0, 0, juce::Colour (0xff336699));

    static juce::MemoryOutputStream png; // lives for the process, as cached data must
    // Empties the static stream, so a repeated run in the same process writes one PNG instead of
    // adding a second behind the first.
    png.reset();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, png));

    const auto& drawable = cache().getDrawable (png.getData(), png.getDataSize());
    // The cast also gives null for a null drawable, so this one assertion covers both a failed
    // decode and a wrong type.
    ASSERT_NE (dynamic_cast<juce::DrawableImage*> (drawable.get()), nullptr);
    EXPECT_EQ (dynamic_cast<juce::DrawableImage*> (drawable.get())->getImage().getPixelAt (0, 0).getARGB(), 0xff336699u);
}

TEST (ImageCache, PurgeDropsEntriesUsedOnce)
{
    static constexpr const char usedOnce[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"><rect width=\"1\" height=\"1\"/></svg>";
    static constexpr const char usedTwice[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"3\" height=\"3\"><rect width=\"1\" height=\"1\"/></svg>";

    auto& c = cache();
    // Clears entries that other tests used once. The baseline then holds only entries that survive
    // a purge, and the counts below can be exact.
    c.purge();
    const auto before = c.getNumEntries();

    // This pointer is checked for null only. It dangles after the purge, and comparing it with a
    // later parse would prove nothing because the address may be used again.
    const auto* onceFirst = c.getDrawable (usedOnce, sizeof (usedOnce)).get();
    ASSERT_NE (onceFirst, nullptr);
    const auto* twiceFirst = c.getDrawable (usedTwice, sizeof (usedTwice)).get();
    EXPECT_EQ (c.getDrawable (usedTwice, sizeof (usedTwice)).get(), twiceFirst); // no second parse
    EXPECT_EQ (c.getNumEntries(), before + 2);

    // Two entries were added and one of them was asked for twice, so exactly one goes: before + 2
    // becomes before + 1.
    c.purge();
    EXPECT_EQ (c.getNumEntries(), before + 1);
    c.purge();
    EXPECT_EQ (c.getNumEntries(), before + 1); // used more than once: stays

    // The same address shows that the entry survived both purges and was not parsed again.
    EXPECT_EQ (c.getDrawable (usedTwice, sizeof (usedTwice)).get(), twiceFirst);

    // Parsed again after the purge, with a fresh count of one: the next purge drops it again.
    EXPECT_NE (c.getDrawable (usedOnce, sizeof (usedOnce)), nullptr);
    c.purge();
    EXPECT_EQ (c.getNumEntries(), before + 1);
    EXPECT_EQ (ImageCache::purgePeriodMs, 120000);
}
