#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dorvane::test
{
/** The folder the tests write their pictures to, for a person to look at: test-shots in the build folder. */
[[nodiscard]] juce::File getTestShotsFolder();

/**
    Writes the image as a PNG file at the path under the test-shots folder ("views/offline.png"),
    making the folders it needs and replacing an older file. True when the file was written.
*/
bool saveTestShot (const juce::Image& image, const juce::String& relativePath);

/** The same with the component's picture as it is drawn now. */
bool saveTestShot (juce::Component& component, const juce::String& relativePath);
} // namespace dorvane::test
