#include <zq/view/WebviewDialog.h>

namespace zq::View
{
WebviewDialog::WebviewDialog (const juce::String& title, std::unique_ptr<juce::Component> browser) :
    Window (title, juce::Colours::white)
{
    // Owned by the window's content slot, so it is deleted with the window.
    setContentOwned (browser.release(), false);
}

void WebviewDialog::resized()
{
    Window::resized();

    if (auto* browser = getContentComponent())
        browser->setBounds (getLocalBounds());
}
} // namespace zq::View
