#pragma once

#include <juce_core/juce_core.h>

namespace zq::View::Localization
{
/** The library's string tables: texts by key, empty for an unknown key. */
class Localizer
{
public:
    virtual ~Localizer() = default;

    /** The text of the publish-project window for the key. */
    [[nodiscard]] virtual juce::String getPublishProjectText (unsigned key) const = 0;

    /** The text of the browse-projects window for the key. */
    [[nodiscard]] virtual juce::String getBrowseProjectsText (unsigned key) const = 0;

    /** The common text (button words and the like) for the key. */
    [[nodiscard]] virtual juce::String getCommonText (unsigned key) const = 0;
};
} // namespace zq::View::Localization
