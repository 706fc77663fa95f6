#pragma once

#include <zq/view/presentation/KPXLookAndFeel.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The widget gallery: one window with one of each in-house widget, drawn by the program's own
    look-and-feel, which is installed as the desktop default before the window exists, as the
    program does.

    With `--snapshot=<file.png>` all the window's sections (scrolled into view or not) are written to the file once it has been
    shown and laid out, and the gallery quits; the exit code is 0 only when the file was written.
    `--message-box=<1|2|3>` opens one of the program's message boxes over the gallery at start.
*/
class GalleryApplication : public juce::JUCEApplication
{
public:
    GalleryApplication() = default;

    const juce::String getApplicationName() override { return "Dorvane Widget Gallery"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

private:
    class GalleryWindow;

    void writeSnapshot (const juce::File& target);

    std::unique_ptr<KPX::Presentation::KPXLookAndFeel> lookAndFeel;
    std::unique_ptr<juce::DocumentWindow> window;
};
