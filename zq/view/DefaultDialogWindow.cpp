/*
 * Builds a Dialog from the framework's launch options and applies them in a fixed order, so that
 * centring works with the size already taken from the content.
 */
#include <zq/view/DefaultDialogWindow.h>

namespace zq::View
{
DefaultDialogWindow::DefaultDialogWindow (juce::DialogWindow::LaunchOptions& options) :
    Dialog (options.dialogTitle,
            options.dialogBackgroundColour,
            options.escapeKeyTriggersCloseButton,
            false,
            options.componentToCentreAround != nullptr
                ? juce::Component::getApproximateScaleFactorForComponent (options.componentToCentreAround)
                : 1.0f)
{
    setUsingNativeTitleBar (options.useNativeTitleBar);

    // release() empties the options in both branches; only the flag read here decides whether the
    // window deletes the content later.
    if (options.content.willDeleteObject())
        setContentOwned (options.content.release(), true);
    else
        setContentNonOwned (options.content.release(), true);

    centreAroundComponent (options.componentToCentreAround, getWidth(), getHeight());
    setResizable (options.resizable, options.useBottomRightCornerResizer);
}
} // namespace zq::View
