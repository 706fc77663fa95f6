// The framework's X11 types are only visible with its X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include <platform/DisplayConnection.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace platform
{
void sendBufferedDisplayRequests()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xFlush (windowSystem->getDisplay());
}
} // namespace platform
