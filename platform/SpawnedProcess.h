#pragma once

/*
    Spawned processes: starting installers and helper programs that run on their own.

    On Linux a child is started with posix_spawnp and an argument vector (no shell): the program
    is argv[0], looked up in PATH when it has no slash. The child gets /dev/null as its standard
    streams, none of our other descriptors, the default signal mask and dispositions, and a
    session of its own, so it neither depends on us nor dies with us. A program that cannot be
    executed is reported at start (glibc reports exec errors to posix_spawn synchronously).

    The owner may poll or wait for the child and read its exit code. When the object goes while
    the child still runs, the child keeps running and a detached reaper thread waits for it, so it
    leaves no zombie behind. One owner thread may use the object; it shares nothing with the reaper.
*/

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

namespace platform
{
/** A child process started by this program. */
class SpawnedProcess
{
public:
    /** Starts arguments[0] with the arguments; nullptr when it cannot be started. */
    [[nodiscard]] static std::unique_ptr<SpawnedProcess> start (const juce::StringArray& arguments);

    /**
        Lets the file's owner execute it (a downloaded program carries no execute permission on
        Linux); the other permission bits stay as they are. False when the file is not a
        regular file or its mode cannot be changed.
    */
    [[nodiscard]] static bool makeExecutableForOwner (const juce::File& file);

    /** Leaves the child running; a child that still runs is reaped later by a reaper thread. */
    ~SpawnedProcess();

    /** The child's process id. */
    int getProcessId() const noexcept { return processId; }

    /** True while the child runs; checks without waiting and collects a child that ended. */
    bool isRunning();

    /** Waits until the child ends or the time runs out (negative: no limit); true when it ended. */
    bool waitForExit (int timeoutMs);

    /**
        The child's exit code once it has ended: its exit status, or 128 + the signal number when
        a signal ended it (as shells report it); -1 when something else collected the child.
        nullopt while it runs.
    */
    std::optional<int> getExitCode();

private:
    explicit SpawnedProcess (int pid) noexcept :
        processId (pid)
    {}

    bool collect (bool block);

    int processId = -1;
    std::optional<int> exitCode;

    JUCE_DECLARE_NON_COPYABLE (SpawnedProcess)
};
} // namespace platform
