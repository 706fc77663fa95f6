/*
 * Draws one owned drawable inside a component. The setters change only the stored state and
 * paint() reads it afresh, so a caller that changes something on a visible component must also ask
 * for a repaint. The outline and the copy come from the inner drawable, while the bounds are the
 * component's own.
 */
#include <zq/view/components/DrawableImage.h>

#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zq::View::Components
{
namespace
{
// The title wordmark, 1175 x 165: the letters in the main colour (black here, recoloured when
// shown) and one accent bar in 0xffff8626; an unfilled frame gives the drawing its full size.
const char titleWordmarkSvg[] =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="1175" height="165" viewBox="0 0 1175 165">)"
    R"(<rect x="0" y="0" width="1175" height="165" fill="none"/>)"
    R"(<g fill="#000000">)"
    R"(<path d="M0 10h70a60 60 0 0 1 60 60v25a60 60 0 0 1-60 60H0zM30 40v85h40a30 30 0 0 0 30-30V70a30 30 0 0 0-30-30z"/>)"
    R"(<path d="M230 10a72 72 0 1 1 0 145a72 72 0 1 1 0-145zm0 30a42 42 0 1 0 0 85a42 42 0 1 0 0-85z"/>)"
    R"(<path d="M340 10h75a45 45 0 0 1 12 88l38 57h-36l-34-54h-25v54h-30zM370 40v32h45a16 16 0 0 0 0-32z"/>)"
    R"(<path d="M480 10h32l45 105l45-105h32l-62 145h-30z"/>)"
    R"(<path d="M700 10h30l62 145h-32l-14-34h-62l-14 34h-32zm15 40l-20 45h40z"/>)"
    R"(<path d="M820 10h28l72 95V10h30v145h-28l-72-95v95h-30z"/>)"
    R"(<path d="M990 10h105v30h-75v28h65v30h-65v27h75v30H990z"/>)"
    R"(</g>)"
    R"(<rect x="1115" y="125" width="60" height="30" fill="#ff8626"/>)"
    R"(</svg>)";
} // namespace

DrawableImage::DrawableImage() = default;

DrawableImage::DrawableImage (std::unique_ptr<juce::Drawable> drawableToShow) :
    drawable (std::move (drawableToShow))
{
}

DrawableImage::~DrawableImage() = default;

void DrawableImage::setDrawable (const juce::Drawable& drawableToCopy)
{
    // The copy is finished before the old drawable is destroyed, so the argument may be the one
    // getDrawable() returned.
    drawable = drawableToCopy.createCopy();
}

void DrawableImage::setDrawable (std::unique_ptr<juce::Drawable> drawableToShow)
{
    drawable = std::move (drawableToShow);
}

void DrawableImage::setImage (const juce::Image& image)
{
    // The juce:: prefix is needed, since the plain name means this class here.
    drawable = std::make_unique<juce::DrawableImage> (image);
}

void DrawableImage::setTitleLogo()
{
    // The colour is read at the time of the call; after a change of colour scheme the logo keeps
    // its old colour until this is called again.
    const auto mainColour = zq::View::Presentation::GetLookAndFeel().getCurrentColourScheme().getUIColour (2021);

    auto* cache = zq::View::Presentation::ImageCache::getInstance();

    if (cache == nullptr)
        return;

    // If no coloured drawable comes back, the previous one stays. The SVG text is a static array
    // and so lives as long as the process; strlen leaves out its closing zero.
    if (auto coloured = cache->getColouredDrawable (titleWordmarkSvg, std::strlen (titleWordmarkSvg), mainColour))
        drawable = std::move (coloured);
}

void DrawableImage::setCornerRadius (float radius)
{
    cornerRadius = radius;
}

void DrawableImage::setInset (int pixels)
{
    inset = pixels;
}

void DrawableImage::setPlacement (juce::RectanglePlacement newPlacement)
{
    placement = newPlacement;
}

std::unique_ptr<juce::Drawable> DrawableImage::createCopy() const
{
    return drawable != nullptr ? drawable->createCopy() : nullptr;
}

juce::Path DrawableImage::getOutlineAsPath() const
{
    // The path is in the inner drawable's own coordinates, without the scaling that paint()
    // applies.
    return drawable != nullptr ? drawable->getOutlineAsPath() : juce::Path();
}

juce::Rectangle<float> DrawableImage::getDrawableBounds() const
{
    return { 0.0f, 0.0f, (float) getWidth(), (float) getHeight() };
}

void DrawableImage::paint (juce::Graphics& g)
{
    if (drawable == nullptr)
        return;

    // At 40 by 20 an inset of 4 leaves 32 by 12 at (4, 4); an inset of 10 leaves no height, and
    // nothing is drawn.
    const juce::Rectangle<int> area (inset,
                                     inset,
                                     std::max (getWidth() - 2 * inset, 0),
                                     std::max (getHeight() - 2 * inset, 0));

    if (area.isEmpty())
        return;

    // Restores the caller's clip region on leaving; the clip set below would otherwise stay in
    // force.
    juce::Graphics::ScopedSaveState state (g);

    juce::Path clip;
    clip.addRoundedRectangle (area.toFloat(), cornerRadius);
    g.reduceClipRegion (clip);

    // The clip also matters for a placement that fills the area, which may scale the drawable past
    // the edges.
    drawable->drawWithin (g, area.toFloat(), placement, 1.0f);
}

void DrawableImage::parentHierarchyChanged()
{
}

// The caller owns the result and must release it, for instance with deleteDrawableImage().
DrawableImage* makeDrawableImage (std::unique_ptr<juce::Drawable> drawableToShow)
{
    return new DrawableImage (std::move (drawableToShow));
}

void deleteDrawableImage (DrawableImage* image)
{
    delete image;
}
} // namespace zq::View::Components
