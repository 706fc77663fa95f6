#include <tests/support/X11Windows.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace dorvane::test
{
namespace
{
/** A window like the program's main window, that counts how often the user asked it to close. */
class CountingWindow : public juce::DocumentWindow
{
public:
    explicit CountingWindow (const juce::String& title) :
        juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::allButtons)
    {
        setSize (320, 200);
    }

    void closeButtonPressed() override
    {
        ++closeRequests;
    }

    int closeRequests = 0;
};

/** Runs the message loop until the condition holds or the time is up. */
template <typename Condition>
bool dispatchUntil (int timeoutMilliseconds, Condition&& condition)
{
    for (int waited = 0; ! condition(); waited += 20)
    {
        if (waited >= timeoutMilliseconds)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    return true;
}
} // namespace

TEST (X11Windows, FindsAWindowByTitleAndClosesItAsAWindowManagerWould)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    // Before this process's first window connects to the display.
    ASSERT_TRUE (internWindowManagerAtoms());

    const auto title = "Dorvane window test " + juce::Uuid().toString();
    EXPECT_TRUE (findTopLevelWindows (title, WindowVisibility::anyState).empty());

    auto window = std::make_unique<CountingWindow> (title);
    window->setVisible (true);

    ASSERT_TRUE (waitForWindow (title, 10000));
    const auto found = findTopLevelWindows (title);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0], reinterpret_cast<unsigned long> (window->getWindowHandle()));
    EXPECT_TRUE (findTopLevelWindows (title + " and more").empty());

    ASSERT_TRUE (requestClose (found[0]));
    EXPECT_TRUE (dispatchUntil (10000, [&] { return window->closeRequests > 0; }));
    EXPECT_EQ (window->closeRequests, 1);

    // Hidden, the window is still there, only no longer viewable.
    window->setVisible (false);
    EXPECT_TRUE (waitForNoWindow (title, 10000));
    EXPECT_EQ (findTopLevelWindows (title, WindowVisibility::anyState).size(), 1u);

    window.reset();
    EXPECT_TRUE (waitForNoWindow (title, 10000, WindowVisibility::anyState));
    EXPECT_FALSE (requestClose (found[0])) << "the window is gone";
}
} // namespace dorvane::test
