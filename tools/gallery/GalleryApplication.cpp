/*
 * Starts the widget gallery, opens its window and carries out the command-line options. The
 * look-and-feel is installed before the window is built and removed after it is gone, because the
 * widgets draw with it. A snapshot runs later from a timer, sets the exit code and quits.
 */
#include "GalleryApplication.h"

#include "GalleryComponent.h"

namespace
{
constexpr auto snapshotOption = "--snapshot=";
constexpr auto messageBoxOption = "--message-box=";
constexpr int snapshotDelayMs = 800;
} // namespace

class GalleryApplication::GalleryWindow : public juce::DocumentWindow
{
public:
    GalleryWindow() :
        juce::DocumentWindow ("Dorvane Widget Gallery",
                              juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                              juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, false);
        // The window owns the gallery and takes its size from it.
        setContentOwned (new GalleryComponent(), true);
        centreWithSize (getWidth(), getHeight());
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
};

void GalleryApplication::initialise (const juce::String& commandLine)
{
    lookAndFeel = std::make_unique<KPX::Presentation::KPXLookAndFeel>();
    lookAndFeel->applyBaseColourScheme();
    juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel.get());

    window = std::make_unique<GalleryWindow>();
    window->setVisible (true);

    for (const auto& argument : juce::StringArray::fromTokens (commandLine, true))
    {
        if (argument.startsWith (messageBoxOption))
        {
            // Out-of-range numbers are clamped: 9 gives 3, and text without a number reads as 0
            // and gives 1.
            if (auto* gallery = dynamic_cast<GalleryComponent*> (window->getContentComponent()))
                gallery->showMessageBox (juce::jlimit (1, 3, argument.fromFirstOccurrenceOf (messageBoxOption, false, false).getIntValue()));

            continue;
        }

        if (! argument.startsWith (snapshotOption))
            continue;

        // Quotes survive the splitting above, so they are removed here. A relative path starts at
        // the working directory.
        const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (argument.fromFirstOccurrenceOf (snapshotOption, false, false).unquoted());
        juce::Timer::callAfterDelay (snapshotDelayMs, [this, target] { writeSnapshot (target); });
    }
}

void GalleryApplication::writeSnapshot (const juce::File& target)
{
    auto* gallery = window != nullptr ? dynamic_cast<GalleryComponent*> (window->getContentComponent()) : nullptr;
    auto written = false;

    if (gallery != nullptr)
    {
        const auto image = gallery->createSnapshot();
        // FileOutputStream appends to an existing file, so an old snapshot has to go first.
        target.deleteFile();

        if (juce::FileOutputStream stream (target); stream.openedOk())
            written = juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    if (! written)
        std::fprintf (stderr, "The snapshot could not be written to %s\n", target.getFullPathName().toRawUTF8());

    setApplicationReturnValue (written ? 0 : 1);
    quit();
}

void GalleryApplication::shutdown()
{
    // The window goes first, while its look-and-feel still exists; the default is then reset
    // before the object it points to is deleted.
    window = nullptr;
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    lookAndFeel = nullptr;
}
