/*
 * Saves images and component snapshots as PNG files below a folder fixed at build time by a macro.
 */
#include "TestShots.h"

namespace dorvane::test
{
juce::File getTestShotsFolder()
{
    return juce::File (DORVANE_TEST_SHOTS_DIR);
}

bool saveTestShot (const juce::Image& image, const juce::String& relativePath)
{
    const auto file = getTestShotsFolder().getChildFile (relativePath);

    // The old file has to go first: FileOutputStream appends to an existing file. deleteFile()
    // also succeeds when there is none.
    if (! file.getParentDirectory().createDirectory() || ! file.deleteFile())
        return false;

    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

bool saveTestShot (juce::Component& component, const juce::String& relativePath)
{
    // At scale 1.0 a component of 200 x 100 gives a picture of 200 x 100 pixels.
    return saveTestShot (component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f), relativePath);
}
} // namespace dorvane::test
