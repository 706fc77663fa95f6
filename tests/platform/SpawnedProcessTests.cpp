#include <platform/SpawnedProcess.h>

#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Generous upper bounds for things that happen at once; they only keep a broken run from hanging.
constexpr int generousMs = 20000;

bool waitUntil (const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (generousMs);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

// Fields of /proc/<pid>/stat after the command name: state, ppid, process group, session.
struct ProcessStat
{
    char state = '?';
    int parent = 0, group = 0, session = 0;
};

std::optional<ProcessStat> readProcessStat (int pid)
{
    const auto text = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();

    if (text.isEmpty())
        return std::nullopt;

    auto fields = juce::StringArray::fromTokens (text.fromLastOccurrenceOf (")", false, false), " ", {});
    fields.removeEmptyStrings();

    if (fields.size() < 4)
        return std::nullopt;

    ProcessStat stat;
    stat.state = (char) fields[0][0];
    stat.parent = fields[1].getIntValue();
    stat.group = fields[2].getIntValue();
    stat.session = fields[3].getIntValue();
    return stat;
}

juce::String shellQuote (const juce::String& text)
{
    return "'" + text.replace ("'", "'\\''") + "'";
}

TEST (SpawnedProcess, ReportsExitCodes)
{
    const struct
    {
        const char* script;
        int expected;
    } cases[] = {
        { "exit 0", 0 },
        { "exit 3", 3 },
        { "exit 255", 255 },
        { "kill -TERM $$", 128 + SIGTERM },
        { "kill -KILL $$", 128 + SIGKILL },
    };

    for (const auto& c : cases)
    {
        auto process = platform::SpawnedProcess::start ({ "/bin/sh", "-c", c.script });
        ASSERT_NE (process, nullptr) << c.script;
        EXPECT_GT (process->getProcessId(), 0);

        ASSERT_TRUE (process->waitForExit (generousMs)) << c.script;
        EXPECT_FALSE (process->isRunning());
        EXPECT_EQ (process->getExitCode(), c.expected) << c.script;
    }
}

TEST (SpawnedProcess, ResolvesProgramsThroughPath)
{
    auto process = platform::SpawnedProcess::start ({ "sh", "-c", "exit 7" });
    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (-1));
    EXPECT_EQ (process->getExitCode(), 7);
}

TEST (SpawnedProcess, ReportsAFailedExecAtStart)
{
    dorvane::test::TemporaryEnvironment environment;

    const auto notExecutable = environment.getRoot().getChildFile ("not-executable.sh");
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\nexit 0\n"));
    ASSERT_EQ (::chmod (notExecutable.getFullPathName().toRawUTF8(), 0644), 0);

    const auto folder = environment.getRoot().getChildFile ("a-folder");
    ASSERT_TRUE (folder.createDirectory());

    const juce::StringArray refused[] = {
        { environment.getRoot().getChildFile ("missing-program").getFullPathName() },
        { "dorvane-no-such-program-anywhere" },
        { notExecutable.getFullPathName() },
        { folder.getFullPathName() },
        { "" },
        {},
    };

    for (const auto& arguments : refused)
        EXPECT_EQ (platform::SpawnedProcess::start (arguments), nullptr) << arguments.joinIntoString (" ");
}

TEST (SpawnedProcess, IsRunningUntilTheChildEnds)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto release = environment.getRoot().getChildFile ("release");

    auto process = platform::SpawnedProcess::start (
        { "/bin/sh", "-c", "while [ ! -e " + shellQuote (release.getFullPathName()) + " ]; do sleep 0.01; done; exit 5" });
    ASSERT_NE (process, nullptr);

    EXPECT_TRUE (process->isRunning());
    EXPECT_FALSE (process->getExitCode().has_value());
    EXPECT_FALSE (process->waitForExit (0));

    ASSERT_TRUE (release.create());
    ASSERT_TRUE (waitUntil ([&] { return ! process->isRunning(); }));
    EXPECT_EQ (process->getExitCode(), 5);
    EXPECT_TRUE (process->waitForExit (0));

    // Collected: no zombie left, the pid is gone.
    EXPECT_FALSE (readProcessStat (process->getProcessId()).has_value());
}

TEST (SpawnedProcess, ChildGetsNullStreamsAndNoOtherDescriptors)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto report = environment.getRoot().getChildFile ("report.txt");

    // A descriptor of ours without close-on-exec must not reach the child.
    const auto leaked = ::open ("/dev/zero", O_RDONLY);
    ASSERT_GE (leaked, 0);

    // Read in command substitutions, so that no redirection of the shell's own is in the way.
    const auto script = "s0=$(readlink /proc/$$/fd/0); s1=$(readlink /proc/$$/fd/1); s2=$(readlink /proc/$$/fd/2); "
                        "if [ -e /proc/$$/fd/"
                        + juce::String (leaked) + " ]; then s3=leaked; else s3=closed; fi; "
                                                  "printf '%s\\n' \"$s0\" \"$s1\" \"$s2\" \"$s3\" > "
                        + shellQuote (report.getFullPathName());

    auto process = platform::SpawnedProcess::start ({ "/bin/sh", "-c", script });
    ::close (leaked);
    ASSERT_NE (process, nullptr);

    ASSERT_TRUE (process->waitForExit (generousMs));
    EXPECT_EQ (process->getExitCode(), 0);

    juce::StringArray lines;
    report.readLines (lines);
    lines.removeEmptyStrings();
    EXPECT_EQ (lines.joinIntoString (" "), "/dev/null /dev/null /dev/null closed");
}

TEST (SpawnedProcess, ChildStartsInItsOwnSession)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto release = environment.getRoot().getChildFile ("release");

    auto process = platform::SpawnedProcess::start (
        { "/bin/sh", "-c", "while [ ! -e " + shellQuote (release.getFullPathName()) + " ]; do sleep 0.01; done" });
    ASSERT_NE (process, nullptr);

    const auto stat = readProcessStat (process->getProcessId());
    ASSERT_TRUE (stat.has_value());
    EXPECT_EQ (stat->parent, ::getpid());
    EXPECT_EQ (stat->session, process->getProcessId());
    EXPECT_EQ (stat->group, process->getProcessId());
    EXPECT_NE (stat->session, ::getsid (0));

    ASSERT_TRUE (release.create());
    EXPECT_TRUE (process->waitForExit (generousMs));
}

TEST (SpawnedProcess, LeavesNoZombieWhenDestroyedWhileTheChildRuns)
{
    dorvane::test::TemporaryEnvironment environment;
    const auto release = environment.getRoot().getChildFile ("release");
    const auto finished = environment.getRoot().getChildFile ("finished");

    auto process = platform::SpawnedProcess::start (
        { "/bin/sh", "-c", "while [ ! -e " + shellQuote (release.getFullPathName()) + " ]; do sleep 0.01; done; : > " + shellQuote (finished.getFullPathName()) });
    ASSERT_NE (process, nullptr);

    const auto pid = process->getProcessId();
    process.reset();

    // Destroying the object left the child running.
    const auto running = readProcessStat (pid);
    ASSERT_TRUE (running.has_value());
    EXPECT_NE (running->state, 'Z');

    ASSERT_TRUE (release.create());
    ASSERT_TRUE (waitUntil ([&] { return finished.exists(); }));

    // Once it ends, something collects it: the pid disappears instead of staying a zombie.
    EXPECT_TRUE (waitUntil ([&] { return ! readProcessStat (pid).has_value(); }))
        << "state: " << readProcessStat (pid).value_or (ProcessStat {}).state;
}
} // namespace

TEST (SpawnedProcess, MakesADownloadedScriptExecutableForItsOwnerOnly)
{
    const auto folder = juce::File::createTempFile ("spawn-exec");
    ASSERT_TRUE (folder.createDirectory());

    const auto script = folder.getChildFile ("installer.sh");
    ASSERT_TRUE (script.replaceWithText ("#!/bin/sh\nexit 7\n", false, false, "\n"));
    ASSERT_EQ (::chmod (script.getFullPathName().toRawUTF8(), 0640), 0);

    // As downloaded, it cannot be started.
    EXPECT_EQ (platform::SpawnedProcess::start ({ script.getFullPathName() }), nullptr);

    ASSERT_TRUE (platform::SpawnedProcess::makeExecutableForOwner (script));

    struct stat status
    {};
    ASSERT_EQ (::stat (script.getFullPathName().toRawUTF8(), &status), 0);
    EXPECT_EQ (status.st_mode & 07777, 0740u) << "only the owner's execute bit is added";

    auto process = platform::SpawnedProcess::start ({ script.getFullPathName() });
    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (generousMs));
    EXPECT_EQ (process->getExitCode(), 7);

    // A folder, a missing file and a link are left alone.
    const auto link = folder.getChildFile ("link.sh");
    ASSERT_EQ (::symlink (script.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    for (const auto& refused : { folder, folder.getChildFile ("missing.sh"), link })
        EXPECT_FALSE (platform::SpawnedProcess::makeExecutableForOwner (refused)) << refused.getFullPathName();

    EXPECT_TRUE (folder.deleteRecursively());
}
