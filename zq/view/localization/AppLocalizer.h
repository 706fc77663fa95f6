#pragma once

#include "Localizer.h"

namespace zq::View::Localization
{
/** The library's English tables; every text passes through the framework's translation. */
class AppLocalizer final : public Localizer
{
public:
    constexpr AppLocalizer() noexcept = default;

    /** The publish-project text for keys 0 to 19 (not 7). */
    [[nodiscard]] juce::String getPublishProjectText (unsigned key) const override;

    /** The browse-projects text for keys 0 to 49. */
    [[nodiscard]] juce::String getBrowseProjectsText (unsigned key) const override;

    /** The common text for keys 0 ("OK") to 12 ("Search"). */
    [[nodiscard]] juce::String getCommonText (unsigned key) const override;
};

/** The process-wide localizer. */
[[nodiscard]] Localizer& GetLocalizer();

/** The common text for the key, through the process-wide localizer. */
[[nodiscard]] juce::String GetLocalizedString (unsigned key);
} // namespace zq::View::Localization
