#include "X11Windows.h"
#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // Whatever a test forgets to isolate lands in this private home, never in the user's.
    dorvane::test::TemporaryEnvironment environment;

    // Never called: it makes the framework believe it runs an application, which installs its
    // X error handlers (without them a window on a bare X server dies of a BadAtom error).
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    // With no window manager nobody has made the window-manager protocol atoms, and the
    // framework only looks them up: without them no window here would take a close request.
    (void) dorvane::test::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
