#pragma once

#include <juce_core/juce_core.h>

namespace zq::VQAPI
{
/**
    Names from the sound-bank service (slugs, sample and archive file names) become folder and
    file names under the caller's root folder. Only a single plain name is accepted: one that
    cannot step out of its folder, name an absolute path or the home folder ("~"), or carry a
    separator of any platform.
*/
class SoundbankPaths
{
public:
    /** True for a name that may serve as one folder or file name. */
    [[nodiscard]] static bool isSafeSegment (const juce::String& name);

    /** The folder's child of this name; an empty file when the name is not safe. */
    [[nodiscard]] static juce::File childInside (const juce::File& folder, const juce::String& name);
};
} // namespace zq::VQAPI
