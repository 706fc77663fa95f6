/*
 * Shows warning boxes without waiting for them to be closed. Every alert ends in one helper that
 * hands the box to the framework and returns, so callers learn nothing of the user's answer. The
 * unreachable-internet alert first looks for modal components, a check made on the message thread,
 * to which other threads post it.
 */
#include "Alerts.h"

namespace zq::View::Utils
{
namespace
{
void showWarning (const juce::String& title, const juce::String& message)
{
    // The null callback means nobody is told when the box closes.
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::WarningIcon)
                                      .withTitle (title)
                                      .withMessage (message)
                                      .withButton (juce::translate ("OK")),
                                  nullptr);
}
} // namespace

void showOkAlert (const juce::String& title, const juce::String& message)
{
    showWarning (title, message);
}

int showAssertionAlert (const juce::String* message)
{
    if (message != nullptr)
        showWarning ("Assertion failed", *message);

    return 0;
}

int showAssertionAlert (const void*, const juce::String* message)
{
    return showAssertionAlert (message);
}

int showErrorAlert (const juce::String* message)
{
    if (message != nullptr)
        showWarning ("ERROR", *message);

    return 0;
}

int showErrorAlert (const void*, const juce::String* message)
{
    return showErrorAlert (message);
}

void showInternetUnreachableAlert()
{
    const auto showUnlessModal = [] (const juce::String& title, const juce::String& message) {
        // Any modal component suppresses the box, not just another alert, and the message is then
        // dropped rather than kept for later.
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            showWarning (title, message);
    };

    // Asking for the instance this way keeps a background caller from creating the message
    // manager.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        showUnlessModal (internetUnreachableTitle, internetUnreachableMessage);
        return;
    }

    // The modal components belong to the message thread, so the check for one is made there.
    juce::MessageManager::callAsync ([showUnlessModal,
                                      title = juce::String (internetUnreachableTitle),
                                      message = juce::String (internetUnreachableMessage)] { showUnlessModal (title, message); });
}
} // namespace zq::View::Utils
