/*
 * Shows a warning box without blocking the caller: showAsync returns at once, and with the null
 * callback nothing in the program is told when the user closes the box.
 */
#include "UpdateAlert.h"

#include <zq/view/utils/WindowUtilities.h>

namespace zq::Features::Update
{
void UpdateAlert::show (const juce::String& title, const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle (title)
                             .withMessage (text)
                             .withButton ("OK")
                             .withAssociatedComponent (zq::View::Utils::findMainDocumentWindow());

    juce::AlertWindow::showAsync (options, nullptr);
}
} // namespace zq::Features::Update
