#pragma once

#include <zq/view/Window.h>

#include <memory>

namespace zq::View
{
/**
    A library window that shows one browser component over its whole area; the browser is
    deleted with the window. (This program creates none; any component that shows a page can be
    given.) Message thread only.
*/
class WebviewDialog : public Window
{
public:
    /** A window of that title showing the browser component (taken over). */
    WebviewDialog (const juce::String& title, std::unique_ptr<juce::Component> browser);

    /** The browser component. */
    [[nodiscard]] juce::Component* getBrowser() const noexcept { return getContentComponent(); }

    /** The browser fills the whole window. */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WebviewDialog)
};
} // namespace zq::View
