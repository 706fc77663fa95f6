/*
 * Manages a typeface and font shared by all instances, and supplies that font, fixed colours and
 * recoloured logos. Constructor and destructor keep a file-level count: the first instance
 * registers the font and the last releases it, so the font getters need a live instance. Neither
 * the count nor the shared objects are locked. GetLookAndFeel reaches the shared object through
 * the desktop's default look-and-feel.
 */
#include "ZDNSharedLookAndFeel.h"

#include "ImageCache.h"

#include <DorvaneResources.h>

#include <array>
#include <stdexcept>
#include <utility>

namespace zq::View::Presentation
{
namespace
{
// Shared by all instances: made by the first, released by the last.
int instanceCount = 0;
juce::String familyName;
juce::Typeface::Ptr sharedTypeface;
// Held by pointer so that no font is built during static initialisation; it exists only between
// registration and release.
std::unique_ptr<juce::Font> sharedFont;

constexpr const char* embeddedFamilyName = "Beausite Classic";

const std::array<std::pair<int, juce::uint32>, 17>& fixedColours()
{
    // Built on the first call and kept. The values are ARGB with alpha in the top byte, so the
    // first three entries are fully transparent and the rest opaque.
    static const std::array<std::pair<int, juce::uint32>, 17> table { {
        { 0, 0x00000000 },
        { 100, 0x00000000 },
        { 101, 0x00000000 },
        { 10016, 0xff000000 },
        { 10017, 0xffffffff },
        { 10018, 0xff808080 },
        { 10019, 0xffff0000 },
        { 10020, 0xff00ff00 },
        { 10021, 0xff0000ff },
        { 10022, 0xff00ffff },
        { 10023, 0xffff00ff },
        { 10024, 0xffffff00 },
        { 10025, 0xffffa500 },
        { 10026, 0xff800080 },
        { 10027, 0xffa52a2a },
        { 10028, 0xffffc0cb },
        { 10029, 0xffee82ee },
    } };
    return table;
}
} // namespace

ZDNSharedLookAndFeel::ZDNSharedLookAndFeel()
{
    if (++instanceCount == 1)
        registerEmbeddedFont();
}

ZDNSharedLookAndFeel::~ZDNSharedLookAndFeel()
{
    // Tested before the decrement, so a count of 1 means this is the last live instance.
    if (instanceCount == 1)
        releaseSharedResources();

    --instanceCount;
}

void ZDNSharedLookAndFeel::registerEmbeddedFont()
{
    // A non-empty family name marks the font as registered; releaseSharedResources clears it, so a
    // later first instance registers again.
    if (familyName.isNotEmpty())
        return;

    familyName = embeddedFamilyName;
    setDefaultSansSerifTypefaceName (familyName);
    sharedTypeface = juce::Typeface::createSystemTypefaceFor (DorvaneResources::InterRegular_otf,
                                                              static_cast<size_t> (DorvaneResources::InterRegular_otfSize));
    setDefaultSansSerifTypeface (sharedTypeface);

    // The default sans-serif face, which resolves to the embedded typeface.
    sharedFont = std::make_unique<juce::Font> (juce::Font::getDefaultSansSerifFontName(), 12.0f, juce::Font::plain);
}

void ZDNSharedLookAndFeel::releaseSharedResources()
{
    sharedFont.reset();
    familyName.clear();
    sharedTypeface = nullptr;
}

juce::String ZDNSharedLookAndFeel::getSharedFamilyName() { return familyName; }
int ZDNSharedLookAndFeel::getInstanceCount() noexcept { return instanceCount; }
juce::Typeface::Ptr ZDNSharedLookAndFeel::getSharedTypeface() { return sharedTypeface; }

const juce::Font& ZDNSharedLookAndFeel::getDefaultFont()
{
    // The reference returned here is valid only until the last instance is destroyed, so callers
    // that keep the font longer need a copy.
    jassert (sharedFont != nullptr);
    return *sharedFont;
}

juce::Font ZDNSharedLookAndFeel::getPopupMenuFont() { return getDefaultFont(); }
juce::Font ZDNSharedLookAndFeel::getMenuBarFont (juce::MenuBarComponent&, int, const juce::String&) { return getDefaultFont(); }
juce::Font ZDNSharedLookAndFeel::getComboBoxFont (juce::ComboBox&) { return getDefaultFont(); }
juce::Font ZDNSharedLookAndFeel::getSliderPopupFont (juce::Slider&) { return getDefaultFont(); }

void ZDNSharedLookAndFeel::addColours (juce::LookAndFeel_V4::ColourScheme& scheme)
{
    for (const auto& [id, argb] : fixedColours())
        scheme.setUIColour (id, juce::Colour (argb));
}

std::unique_ptr<juce::Drawable> ZDNSharedLookAndFeel::getLogo (int type)
{
    const auto& scheme = getCurrentColourScheme();
    const auto a = scheme.getUIColour (2017);
    const auto b = scheme.getUIColour (2018);
    const auto c = scheme.getUIColour (2019);

    // The default logo stays selected for any type other than 1 or 2, including zero and negative
    // values.
    const char* data = DorvaneResources::logodefault_svg;
    auto size = DorvaneResources::logodefault_svgSize;

    if (type == 1)
    {
        data = DorvaneResources::logotype1_svg;
        size = DorvaneResources::logotype1_svgSize;
    }
    else if (type == 2)
    {
        data = DorvaneResources::logotype2_svg;
        size = DorvaneResources::logotype2_svgSize;
    }

    auto* cache = ImageCache::getInstance();

    // Without a cache, or without a drawable from it, the result is null, so callers must check
    // it.
    if (cache == nullptr)
        return {};

    auto copy = cache->getColouredDrawable (data, static_cast<size_t> (size), b);

    if (copy == nullptr)
        return {};

    // Only these two exact colours are swapped, so a logo drawn in other shades keeps them here.
    copy->replaceColour (juce::Colour (0xff223456), a);
    copy->replaceColour (juce::Colour (0xff123456), c);
    return copy;
}

ZDNSharedLookAndFeel& GetLookAndFeel()
{
    // Casting a pointer gives null for another class instead of throwing std::bad_cast, which lets
    // the function raise its own message below.
    if (auto* shared = dynamic_cast<ZDNSharedLookAndFeel*> (&juce::Desktop::getInstance().getDefaultLookAndFeel()))
        return *shared;

    throw std::runtime_error ("zq::View::Presentation::GetLookAndFeel(): Cannot cast default L&F to requested type.");
}
} // namespace zq::View::Presentation
