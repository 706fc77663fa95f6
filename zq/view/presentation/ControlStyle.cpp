/*
 * Merges styles field by field and offers setters for common settings. The order of a merge
 * matters: a base with font id 4 under an overlay with 2 gives 2, and the other way round gives 4.
 * The setters change the object itself and return it for chaining, while mergedWith leaves both
 * styles alone.
 */
#include "ControlStyle.h"

namespace zq::View::Presentation
{
namespace
{
template <typename T>
void overlayField (std::optional<T>& target, const std::optional<T>& source)
{
    // A field that holds false or 0 is still set, so an overlay can turn showIcon off, but it
    // cannot make a field unset again.
    if (source.has_value())
        target = source;
}
} // namespace

ControlStyle ControlStyle::mergedWith (const ControlStyle& overlay) const
{
    auto result = *this;
    // Each field needs its own line here; a new field without one would silently keep the base's
    // value.
    overlayField (result.borderColourId, overlay.borderColourId);
    overlayField (result.backgroundColourId, overlay.backgroundColourId);
    overlayField (result.textColourId, overlay.textColourId);
    overlayField (result.borderWidths, overlay.borderWidths);
    overlayField (result.fontId, overlay.fontId);
    overlayField (result.justification, overlay.justification);
    overlayField (result.indicator, overlay.indicator);
    overlayField (result.insets, overlay.insets);
    overlayField (result.accentColourId, overlay.accentColourId);
    overlayField (result.shape, overlay.shape);
    overlayField (result.showIcon, overlay.showIcon);
    overlayField (result.truncate, overlay.truncate);
    overlayField (result.textMode, overlay.textMode);
    overlayField (result.cornerMask, overlay.cornerMask);
    overlayField (result.bevel, overlay.bevel);
    overlayField (result.spare, overlay.spare);
    overlayField (result.cornerRadius, overlay.cornerRadius);
    overlayField (result.iconSize, overlay.iconSize);
    return result;
}

ControlStyle& ControlStyle::withInsets (float all)
{
    insets = Edges { all, all, all, all };
    return *this;
}

ControlStyle& ControlStyle::withJustification (int flags)
{
    justification = flags;
    return *this;
}

ControlStyle& ControlStyle::withSmallFont()
{
    fontId = 2;
    return *this;
}

ControlStyle& ControlStyle::withBorder (const Edges& widths)
{
    borderWidths = widths;
    // Overwrites a border colour chosen earlier, so a different colour has to be assigned after
    // this call.
    borderColourId = 101;
    return *this;
}
} // namespace zq::View::Presentation
