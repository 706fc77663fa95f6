#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's one top-level window: native title bar, resizable from 780 by 500, its
    content the MainComponent, its position and size restored from the setting "WindowState".
    Message thread.
*/
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);
    ~MainWindow() override;

    /** Asks the application to quit (it may ask the user first). */
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
