// The main of the embedded sign-in view's tests. The framework's browser on this platform runs
// the page in a child process that it starts from this very program with a marker argument;
// that child must become the browser before the test framework sees the arguments.

#include <standins/TemporaryEnvironment.h>
#include <tests/support/X11Windows.h>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace juce
{
extern int juce_gtkWebkitMain (int argc, const char* argv[]);
}

namespace
{
bool isBrowserChild = false;

/**
    GTK and WebKit keep what their libraries set up for the life of the process. The browser
    child is nothing but them, so the leak check is off there; this program loads them once with
    the check paused (and never unloads them), so that the framework's own loading finds them.
*/
void loadBrowserLibrariesOnce()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();

    for (const auto* name : { "libgtk-3.so", "libwebkit2gtk-4.0.so" })
        (void) dlopen (name, RTLD_NOW | RTLD_NODELETE);

    __lsan_enable();
#endif
}
} // namespace

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_is_turned_off()
{
    return isBrowserChild ? 1 : 0;
}
#endif

int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], "--juce-gtkwebkitfork-child") == 0)
    {
        isBrowserChild = true;
        return juce::juce_gtkWebkitMain (argc, const_cast<const char**> (argv));
    }

    loadBrowserLibrariesOnce();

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
