// The smallest JUCE program with a window: the yardstick of the start-up benchmark. It makes a
// window of the main window's size and kind (native title bar, resizable, centred) and shows it;
// SIGTERM ends it.
#include <juce_gui_basics/juce_gui_basics.h>

class BareWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "BareWindow"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        window = std::make_unique<juce::DocumentWindow> ("Bare JUCE window", juce::Colours::darkgrey, juce::DocumentWindow::allButtons);
        window->setUsingNativeTitleBar (true);
        window->setResizable (true, false);
        window->centreWithSize (780, 650);
        window->setVisible (true);
    }

    void shutdown() override { window.reset(); }

private:
    std::unique_ptr<juce::DocumentWindow> window;
};

START_JUCE_APPLICATION (BareWindowApplication)
