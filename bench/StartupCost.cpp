// Start-up cost of Dorvane against the smallest JUCE program with a window, on the same X server.
//
// Starts each program DORVANE_BENCH_ROUNDS times (7 by default), alternating which goes first,
// and measures the time from the start of the process to the mapping of its first top-level
// window (the MapNotify that the X server sends for it), then, once the program has settled for
// a second, its resident memory. Dorvane runs in a private home with every service a stand-in on
// 127.0.0.1 (as in the tests); both programs get SIGTERM at the end of each round. Prints each
// program's median and the ratios Dorvane / bare window. Needs a display: run it under xvfb-run.

#include <platform/SpawnedProcess.h>
#include <standins/LocalRunSettings.h>
#include <standins/StandInServices.h>
#include <standins/TemporaryEnvironment.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int mapTimeoutMs = 30000;
constexpr int settleMs = 1000;
constexpr int exitTimeoutMs = 30000;

struct Round
{
    double mappedMs = 0.0;
    double residentMiB = 0.0;
};

/** Windows of other programs may be gone by the time they are looked at: errors are ignored. */
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

/** The _NET_WM_PID of a window, or -1. */
long windowProcessId (Display* display, Window window)
{
    const auto pidAtom = XInternAtom (display, "_NET_WM_PID", True);

    if (pidAtom == None)
        return -1;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    if (XGetWindowProperty (display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining, &data) != Success)
        return -1;

    long pid = -1;

    if (data != nullptr && count == 1 && format == 32)
        pid = static_cast<long> (*reinterpret_cast<unsigned long*> (data));

    if (data != nullptr)
        XFree (data);

    return pid;
}

/** Waits for the first map of a top-level window of this process; its time, or nullopt. */
std::optional<Clock::time_point> waitForMappedWindow (Display* display, int processId, Clock::time_point deadline)
{
    for (;;)
    {
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (event.type == MapNotify && windowProcessId (display, event.xmap.window) == processId)
                return Clock::now();
        }

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - Clock::now()).count();

        if (left <= 0)
            return std::nullopt;

        pollfd connection { ConnectionNumber (display), POLLIN, 0 };
        ::poll (&connection, 1, static_cast<int> (std::min<long long> (left, 100)));
    }
}

double residentMiB (int processId)
{
    std::ifstream status ("/proc/" + std::to_string (processId) + "/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atof (line.c_str() + 6) / 1024.0;

    return -1.0;
}

void stop (platform::SpawnedProcess& process)
{
    ::kill (process.getProcessId(), SIGTERM);

    if (! process.waitForExit (exitTimeoutMs))
    {
        std::printf ("  (pid %d did not end on SIGTERM; killed)\n", process.getProcessId());
        ::kill (process.getProcessId(), SIGKILL);
        (void) process.waitForExit (-1);
    }
}

std::optional<Round> runOnce (Display* display, const juce::String& program)
{
    XSync (display, True); // drop the events of earlier rounds

    const auto started = Clock::now();
    auto process = platform::SpawnedProcess::start ({ program });

    if (process == nullptr)
        return std::nullopt;

    const auto mapped = waitForMappedWindow (display, process->getProcessId(), started + std::chrono::milliseconds (mapTimeoutMs));

    if (! mapped.has_value())
    {
        stop (*process);
        return std::nullopt;
    }

    Round round;
    round.mappedMs = std::chrono::duration<double, std::milli> (*mapped - started).count();

    juce::Thread::sleep (settleMs);
    round.residentMiB = residentMiB (process->getProcessId());

    stop (*process);
    return round;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}
} // namespace

int main (int argc, char** argv)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto bareWindow = self.getSiblingFile ("bare_window").getFullPathName();
    const auto dorvane = argc > 1 ? juce::String (argv[1]) : self.getParentDirectory().getSiblingFile ("bin").getChildFile ("Dorvane").getFullPathName();

    const auto* roundsText = std::getenv ("DORVANE_BENCH_ROUNDS");
    const auto rounds = std::max (1, roundsText != nullptr ? std::atoi (roundsText) : 7);

    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
    {
        std::fprintf (stderr, "startup_cost: no display (run it under xvfb-run)\n");
        return 1;
    }

    XSetErrorHandler (ignoreXError);
    XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);

    // Dorvane's own home, its settings pointing at the stand-ins; the bare program needs none.
    dorvane::test::TemporaryEnvironment environment;
    environment.unset ("DBUS_SESSION_BUS_ADDRESS");
    dorvane::test::StandInServer services;
    dorvane::test::addAllServices (services);

    if (! dorvane::test::pointSettingsAtStandIns (environment.getConfigHome().getChildFile ("Brindlex/Dorvane/Dorvane.settings"), services.getBaseUrl()))
    {
        std::fprintf (stderr, "startup_cost: cannot write the settings\n");
        return 1;
    }

    std::printf ("Start-up: %d rounds, each program started alternately first\n", rounds);
    std::printf ("  %-8s %-12s %14s %12s\n", "round", "program", "mapped (ms)", "RSS (MiB)");

    std::vector<double> bareTimes, bareMemory, dorvaneTimes, dorvaneMemory;

    for (int round = 0; round < rounds; ++round)
    {
        for (int turn = 0; turn < 2; ++turn)
        {
            const auto isDorvane = (round + turn) % 2 == 0;
            const auto figures = runOnce (display, isDorvane ? dorvane : bareWindow);

            if (! figures.has_value())
            {
                std::fprintf (stderr, "startup_cost: %s showed no window\n", isDorvane ? "Dorvane" : "bare_window");
                return 1;
            }

            (isDorvane ? dorvaneTimes : bareTimes).push_back (figures->mappedMs);
            (isDorvane ? dorvaneMemory : bareMemory).push_back (figures->residentMiB);
            std::printf ("  %-8d %-12s %14.1f %12.1f\n", round + 1, isDorvane ? "Dorvane" : "bare_window", figures->mappedMs, figures->residentMiB);
        }
    }

    const auto dorvaneTime = median (dorvaneTimes), bareTime = median (bareTimes);
    const auto dorvaneRss = median (dorvaneMemory), bareRss = median (bareMemory);

    std::printf ("\nMedians           %14s %12s\n", "mapped (ms)", "RSS (MiB)");
    std::printf ("  Dorvane         %14.1f %12.1f\n", dorvaneTime, dorvaneRss);
    std::printf ("  bare_window     %14.1f %12.1f\n", bareTime, bareRss);
    std::printf ("Ratio Dorvane / bare window: time to mapped window %.2f, memory %.2f\n", dorvaneTime / bareTime, dorvaneRss / bareRss);

    XCloseDisplay (display);
    return 0;
}
