#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zq::View::Utils
{
/**
    The program's main document window: the first top-level component, in the order in which the
    desktop's windows were created, that is a juce::DocumentWindow; null when there is none.
    Keyboard focus goes back to it after every dialog. Message thread only.
*/
[[nodiscard]] juce::DocumentWindow* findMainDocumentWindow();

/** Gives keyboard focus back to the main document window, if there is one (and, when asked, only while it is on the desktop). */
void focusMainDocumentWindow (bool onlyWhenOnDesktop = false);

/**
    Ends the modal state of the dialog window that holds the component: walks up from the
    component's parent (not the component itself) to the first juce::DialogWindow and ends its
    modal state with the result; does nothing when there is no such ancestor. Message thread only.
*/
void exitModalDialog (juce::Component& component, int result);

/**
    Whether a visible top-level window of this process is kept always on top; the desktop's
    windows are looked at in creation order and the first visible always-on-top one answers.
    Message thread only.
*/
[[nodiscard]] bool isAnyVisibleWindowAlwaysOnTop();
} // namespace zq::View::Utils
