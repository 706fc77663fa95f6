/*
 * Runs a window as a modal pop-up over a native parent and hands back the result. The shorter
 * showModal overloads feed the full one, which adds the window to the desktop, centres it, enters
 * the modal state and blocks in a nested loop. Escape and the close button only hide the window
 * and move the focus; hiding ends the modal state, whose callback then takes the window off the
 * desktop and reports the result.
 */
#include <zq/view/Window.h>

#include <zq/view/utils/WindowUtilities.h>

namespace zq::View
{
Window::Window (const juce::String& title, juce::Colour backgroundColour) :
    ZDNComponentT<juce::DocumentWindow> (title, backgroundColour, 0, false)
{
    setUsingNativeTitleBar (true);
}

bool Window::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey
        && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        && isCurrentlyModal (true))
    {
        closeButtonPressed();
        return true;
    }

    return false;
}

int Window::getDesktopWindowStyleFlags() const
{
    return (ZDNComponentT<juce::DocumentWindow>::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar)
           | juce::ComponentPeer::windowIsOwnedPopup;
}

void Window::closeButtonPressed()
{
    // A modal window that stops showing ends its modal state with 0 (the framework sees to it).
    setVisible (false);
    Utils::focusMainDocumentWindow();
}

int Window::showModal (void* nativeParent, juce::Component* centreAround, const std::function<void (int)>& onClose, bool)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (nativeParent == nullptr)
        return 0;

    const auto styleFlags = getDesktopWindowStyleFlags();
    addToDesktop (styleFlags, nativeParent);

    // The flags returned by this class have the owned pop-up bit set, so a null centreAround
    // leaves the position alone unless a derived class changes the flags.
    if (centreAround != nullptr || (styleFlags & juce::ComponentPeer::windowIsOwnedPopup) == 0)
        centreAroundComponent (centreAround, getWidth(), getHeight());

    // The callback may run after the window is gone; the pointer is then null, and only the focus
    // change and onClose remain.
    juce::Component::SafePointer<Window> safeThis (this);

    enterModalState (true,
                     juce::ModalCallbackFunction::create ([safeThis, onClose] (int result) {
                         if (auto* window = safeThis.getComponent())
                         {
                             // Still needed when the modal state was ended directly instead of by
                             // hiding the window.
                             window->setVisible (false);
                             window->removeFromDesktop();
                         }

                         Utils::focusMainDocumentWindow();

                         if (onClose)
                             onClose (result);
                     }),
                     false);

    return runModalLoop();
}

int Window::showModal (void* nativeParent, const std::function<void (int)>& onClose, bool unused)
{
    return showModal (nativeParent, nullptr, onClose, unused);
}

int Window::showModal (juce::ComponentPeer* parentPeer, const std::function<void (int)>& onClose, bool unused)
{
    if (parentPeer == nullptr)
        return 0;

    return showModal (parentPeer->getNativeHandle(), &parentPeer->getComponent(), onClose, unused);
}
} // namespace zq::View
