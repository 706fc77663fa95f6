/*
 * Finds windows by walking the desktop's list of top-level components and takes the first that
 * fits. Returning focus builds on the search for the main window, while ending a dialog climbs
 * from a component to its enclosing window instead.
 */
#include <zq/view/utils/WindowUtilities.h>

namespace zq::View::Utils
{
juce::DocumentWindow* findMainDocumentWindow()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto& desktop = juce::Desktop::getInstance();

    // The cast skips top-level components of other kinds, such as popup menus.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DocumentWindow*> (desktop.getComponent (i)))
            return window;

    return nullptr;
}

void focusMainDocumentWindow (bool onlyWhenOnDesktop)
{
    if (auto* mainWindow = findMainDocumentWindow())
        if (! onlyWhenOnDesktop || mainWindow->isOnDesktop())
            mainWindow->grabKeyboardFocus();
}

void exitModalDialog (juce::Component& component, int result)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* dialog = component.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

bool isAnyVisibleWindowAlwaysOnTop()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Every top-level window of this process is a desktop component of the framework.
    auto& desktop = juce::Desktop::getInstance();

    // Visibility is tested as well, because a hidden window can stay in the desktop's list.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i); window->isVisible() && window->isAlwaysOnTop())
            return true;

    return false;
}
} // namespace zq::View::Utils
