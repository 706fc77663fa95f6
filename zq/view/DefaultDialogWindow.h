#pragma once

#include <zq/view/Dialog.h>

namespace zq::View
{
/**
    The library's default dialog window, built from the framework's dialog launch options (title,
    background, escape key, title bar, content and its ownership, centring, resizing) and not yet
    on the desktop; it behaves as any Dialog. showModalDialog_Deprecated builds it. Message
    thread only.
*/
class DefaultDialogWindow : public Dialog
{
public:
    /** Takes the content (owned or not, as the options hold it) out of the options. */
    explicit DefaultDialogWindow (juce::DialogWindow::LaunchOptions& options);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultDialogWindow)
};
} // namespace zq::View
