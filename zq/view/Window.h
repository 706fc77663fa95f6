#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace zq::View
{
/**
    The base of the library's top-level windows other than dialogs: a document window without
    title-bar buttons, using the native title bar, not yet on the desktop. Added to the desktop
    with a native parent it becomes a top-level window owned by that parent
    (juce::ComponentPeer::windowIsOwnedPopup). Escape closes it while it is the foremost modal
    component; closing hides it and gives keyboard focus back to the main document window.
    Message thread only.
*/
class Window : public ZDNComponentT<juce::DocumentWindow>
{
public:
    /** A window with that title and background colour, off the desktop. */
    Window (const juce::String& title, juce::Colour backgroundColour);

    /** Escape without shift, ctrl or alt, while this is the foremost modal component, presses the close button. */
    bool keyPressed (const juce::KeyPress& key) override;

    /** The framework's flags without the taskbar entry, as an owned pop-up. */
    int getDesktopWindowStyleFlags() const override;

    /** Hides the window (a modal window then ends its modal state with 0) and focuses the main document window. */
    void closeButtonPressed() override;

protected:
    /**
        Shows the window modally over the native parent and runs a nested modal loop; returns its
        result (0 without showing anything for a null parent). The window is centred around the
        component when one is given (or when the window is no owned pop-up); when the modal state
        ends it is hidden and taken off the desktop (not deleted), focus goes to the main
        document window and onClose (when set) gets the result. The flag has no effect.
    */
    int showModal (void* nativeParent,
                   juce::Component* centreAround,
                   const std::function<void (int)>& onClose = {},
                   bool unused = false);

    /** showModal over the native parent with nothing to centre on. */
    int showModal (void* nativeParent, const std::function<void (int)>& onClose = {}, bool unused = false);

    /** showModal over a framework window: its native window as parent, its component to centre on. */
    int showModal (juce::ComponentPeer* parentPeer, const std::function<void (int)>& onClose = {}, bool unused = false);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};
} // namespace zq::View
