// The main of the embedded sign-in view's tests. The framework's browser on this platform runs
// the page in a child process that it starts from this very program with a marker argument;
// that child must become the browser before the test framework sees the arguments.

#include <tests/support/TemporaryEnvironment.h>
#include <tests/support/X11Windows.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>

namespace juce
{
extern int juce_gtkWebkitMain (int argc, const char* argv[]);
}

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0)
        return juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv));

    testing::InitGoogleTest (&argc, argv);

    // Whatever a test forgets to isolate lands in this private home, never in the user's.
    dorvane::test::TemporaryEnvironment environment;

    // The private environment replaces the system's data folders, where the browser's page
    // process looks for the desktop settings schemas it cannot start without.
    environment.set ("GSETTINGS_SCHEMA_DIR", "/usr/share/glib-2.0/schemas");

    // As in every test program: it makes the framework install its X error handlers, and (here)
    // start the browser's child from this program.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    (void) dorvane::test::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
