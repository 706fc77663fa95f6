#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's one top-level window: native title bar, resizable from 780 by 500, its
    content the MainComponent, its position and size restored from the setting "WindowState".
    Its mouse hooks move it and maximise it; the title strip and the content's background call
    them. Message thread.
*/
class MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    /** Makes the framework's look-and-feel the default again, then takes the content down. */
    ~MainWindow() override;

    /** A press starts moving the window, unless it is maximised or may not be dragged. */
    bool handleMouseDown (const juce::MouseEvent& e) override;

    /** Moves the window while a drag that started here runs. */
    bool handleMouseDrag (const juce::MouseEvent& e) override;

    /** Ends the drag. */
    bool handleMouseUp (const juce::MouseEvent& e) override;

    /** Toggles between maximised and normal. */
    bool handleMouseDoubleClick (const juce::MouseEvent& e) override;

    /** The content fills the client area; with the native title bar there is no title bar to lay out. */
    void resized() override;

    /** Records the normal position and renews the native window's size limits. */
    void moved() override;

    /** Asks the application to quit (it may ask the user first). */
    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
