#include <platform/SpawnedProcess.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform
{
namespace
{
// posix_spawn's attribute and file-action objects, destroyed whatever happens.
struct SpawnSettings
{
    SpawnSettings()
    {
        attributesReady = ::posix_spawnattr_init (&attributes) == 0;
        actionsReady = ::posix_spawn_file_actions_init (&actions) == 0;
    }

    ~SpawnSettings()
    {
        if (attributesReady)
            ::posix_spawnattr_destroy (&attributes);

        if (actionsReady)
            ::posix_spawn_file_actions_destroy (&actions);
    }

    bool prepare()
    {
        if (! (attributesReady && actionsReady))
            return false;

        sigset_t noSignals, allSignals;
        ::sigemptyset (&noSignals);
        ::sigfillset (&allSignals);

        const short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;

        return ::posix_spawnattr_setflags (&attributes, flags) == 0
               && ::posix_spawnattr_setsigmask (&attributes, &noSignals) == 0
               && ::posix_spawnattr_setsigdefault (&attributes, &allSignals) == 0
               && ::posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0
               && ::posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0
               && ::posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0
               // Descriptors we opened without close-on-exec stay ours.
               && ::posix_spawn_file_actions_addclosefrom_np (&actions, STDERR_FILENO + 1) == 0;
    }

    posix_spawnattr_t attributes {};
    posix_spawn_file_actions_t actions {};
    bool attributesReady = false, actionsReady = false;

    JUCE_DECLARE_NON_COPYABLE (SpawnSettings)
};

int exitCodeFromStatus (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);

    return -1;
}
} // namespace

std::unique_ptr<SpawnedProcess> SpawnedProcess::start (const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return nullptr;

    // Our own copies of the arguments: posix_spawn wants mutable, null-terminated strings.
    std::vector<std::string> storage;
    storage.reserve ((size_t) arguments.size());

    for (const auto& argument : arguments)
        storage.push_back (argument.toStdString());

    std::vector<char*> argv;
    argv.reserve (storage.size() + 1);

    for (auto& argument : storage)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    SpawnSettings settings;

    if (! settings.prepare())
        return nullptr;

    // posix_spawnp runs a program named with a slash as it is and looks other names up in PATH;
    // glibc waits until the exec has happened and returns its error when it failed.
    pid_t pid = -1;
    const auto error = ::posix_spawnp (&pid, argv[0], &settings.actions, &settings.attributes, argv.data(), environ);

    if (error != 0 || pid <= 0)
        return nullptr;

    return std::unique_ptr<SpawnedProcess> (new SpawnedProcess (pid));
}

bool SpawnedProcess::makeExecutableForOwner (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();

    // Opened without following a final symbolic link, so the mode changed is the file's own.
    const auto descriptor = ::open (path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    struct stat status
    {};
    auto changed = ::fstat (descriptor, &status) == 0 && S_ISREG (status.st_mode);

    if (changed && (status.st_mode & S_IXUSR) == 0)
        changed = ::fchmod (descriptor, (status.st_mode & 07777) | S_IXUSR) == 0;

    ::close (descriptor);
    return changed;
}

SpawnedProcess::~SpawnedProcess()
{
    if (exitCode.has_value() || collect (false))
        return;

    // Still running: someone has to wait for it, or it stays a zombie once it ends. A detached
    // thread that knows only the pid does that; nothing else waits for this pid any more.
    try
    {
        std::thread ([pid = processId] {
            int status = 0;
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
            {}
        })
            .detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the child goes on, and becomes a zombie when it ends.
    }
}

bool SpawnedProcess::isRunning()
{
    return ! exitCode.has_value() && ! collect (false);
}

bool SpawnedProcess::waitForExit (int timeoutMs)
{
    if (exitCode.has_value())
        return true;

    if (timeoutMs < 0)
        return collect (true);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    auto pause = std::chrono::milliseconds (1);

    for (;;)
    {
        if (collect (false))
            return true;

        const auto now = std::chrono::steady_clock::now();

        if (now >= deadline)
            return false;

        // Short naps, growing to 20 ms, cut to the time that is left.
        std::this_thread::sleep_for (std::min<std::chrono::steady_clock::duration> (pause, deadline - now));
        pause = std::min (pause * 2, std::chrono::milliseconds (20));
    }
}

std::optional<int> SpawnedProcess::getExitCode()
{
    if (! exitCode.has_value())
        collect (false);

    return exitCode;
}

bool SpawnedProcess::collect (bool block)
{
    if (exitCode.has_value())
        return true;

    int status = 0;
    pid_t result = 0;

    do
        result = ::waitpid (processId, &status, block ? 0 : WNOHANG);
    while (result < 0 && errno == EINTR);

    if (result == processId)
    {
        exitCode = exitCodeFromStatus (status);
        return true;
    }

    if (result < 0 && errno == ECHILD)
    {
        // Someone else collected it (or SIGCHLD is ignored): it has ended, its code is lost.
        exitCode = -1;
        return true;
    }

    return false;
}
} // namespace platform
