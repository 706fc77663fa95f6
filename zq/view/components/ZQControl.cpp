/*
 * Stores icons, texts and captions by control state and finds them again with a fallback. The
 * getters search through findForState, so a value kept under state 1 serves each state that has no
 * closer entry. The setters that take raw SVG data turn it into a drawable first and then go
 * through the shared_ptr setters.
 */
#include "ZQControl.h"

#include <zq/view/presentation/ControlState.h>
#include <zq/view/presentation/ImageCache.h>

namespace zq::View::Components
{
namespace
{
// Gives null for missing data and when there is no image cache; the setters then store that null
// as the icon.
std::shared_ptr<juce::Drawable> cachedCopy (const void* svgText, std::size_t size)
{
    if (svgText == nullptr || size == 0)
        return {};

    if (auto* cache = Presentation::ImageCache::getInstance())
        return cache->getColouredDrawable (svgText, size);

    return {};
}
} // namespace

int ZQControl::getControlState() const
{
    return Presentation::ControlState::normal | 1;
}

std::shared_ptr<juce::Drawable> ZQControl::getIcon (int state) const
{
    // A null icon stored for a state still counts as found: it is returned as it is and
    // defaultIcon is not used.
    if (const auto* icon = findForState (iconsByState, state))
        return *icon;

    return defaultIcon;
}

void ZQControl::setIconForState (int state, std::shared_ptr<juce::Drawable> icon)
{
    iconsByState[state] = std::move (icon);
}

void ZQControl::setIconForState (int state, const void* svgText, std::size_t size)
{
    setIconForState (state, cachedCopy (svgText, size));
}

void ZQControl::setDefaultIcon (std::shared_ptr<juce::Drawable> icon)
{
    defaultIcon = std::move (icon);
}

void ZQControl::setDefaultIcon (const void* svgText, std::size_t size)
{
    setDefaultIcon (cachedCopy (svgText, size));
}

void ZQControl::setDefaultIcon (const std::string& svgText)
{
    // The image cache keys its entries by the address of their data, which a caller's string does
    // not keep: this text is parsed on its own.
    setDefaultIcon (std::shared_ptr<juce::Drawable> (juce::Drawable::createFromImageData (svgText.data(), svgText.size())));
}

std::string ZQControl::getControlText (int state) const
{
    if (const auto* text = findForState (textsByState, state))
        return *text;

    return {};
}

void ZQControl::setControlTextForState (int state, const std::string& text)
{
    textsByState[state] = text;
}

void ZQControl::setControlText (const std::string& text)
{
    // State 1 is the last key tried. A lookup for 0x102 tries 0x102, then 2 (its low six bits),
    // then 1, so more exact entries win over this text.
    setControlTextForState (1, text);
}

std::string ZQControl::getControlCaption (int state) const
{
    if (const auto* caption = findForState (captionsByState, state))
        return *caption;

    return {};
}

void ZQControl::setControlCaptionForState (int state, const std::string& caption)
{
    captionsByState[state] = caption;
}

void ZQControl::setControlCaption (const std::string& caption)
{
    setControlCaptionForState (1, caption);
}
} // namespace zq::View::Components
