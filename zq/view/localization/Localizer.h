#pragma once

#include <juce_core/juce_core.h>

namespace zq::View::Localization
{
/** The keys of the common texts (Localizer::getCommonText). */
namespace CommonText
{
inline constexpr unsigned ok = 0;
inline constexpr unsigned cancel = 1;
inline constexpr unsigned yes = 2;
inline constexpr unsigned no = 3;
inline constexpr unsigned help = 4;
inline constexpr unsigned expand = 5;
inline constexpr unsigned collapse = 6;
inline constexpr unsigned expandOrCollapse = 7;
inline constexpr unsigned track = 8;
inline constexpr unsigned bus = 9;
inline constexpr unsigned mute = 10;
inline constexpr unsigned solo = 11;
inline constexpr unsigned search = 12;
} // namespace CommonText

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
