#include <standins/TemporaryEnvironment.h>

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace dorvane::test
{
namespace
{
/** The stand-in program as a child process, its standard output going into a pipe. */
class StandInProcess
{
public:
    explicit StandInProcess (const juce::File& portFile)
    {
        int pipeEnds[2];

        // O_CLOEXEC keeps both original descriptors out of the child; the copy made by adddup2 on
        // standard output survives the exec. If the pipe fails, pid stays -1 and isRunning reports
        // it.
        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return;

        readEnd = pipeEnds[0];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);

        const std::string program = DORVANE_STAND_IN_PROGRAM;
        const auto portFilePath = portFile.getFullPathName().toStdString();
        std::vector<char*> arguments { const_cast<char*> (program.c_str()),
                                       const_cast<char*> ("--port-file"),
                                       const_cast<char*> (portFilePath.c_str()),
                                       nullptr };

        if (posix_spawn (&pid, program.c_str(), &actions, nullptr, arguments.data(), environ) != 0)
            pid = -1;

        // The parent must give up its copy of the write end, or readOutput would never see the end
        // of the pipe.
        posix_spawn_file_actions_destroy (&actions);
        ::close (pipeEnds[1]);
    }

    ~StandInProcess()
    {
        // A timeout of 0 polls just once, which reaps a child that has already ended; one still
        // running is killed and then reaped.
        if (pid > 0 && ! waitForExit (0).has_value())
        {
            ::kill (pid, SIGKILL);
            waitForExit (10000);
        }

        if (readEnd >= 0)
            ::close (readEnd);
    }

    bool isRunning() const noexcept { return pid > 0; }

    void signal (int number) const { ::kill (pid, number); }

    /** The exit status once the process ended within the time, else nothing. */
    std::optional<int> waitForExit (int timeoutMilliseconds)
    {
        for (int waited = 0;; waited += 10)
        {
            int status = 0;

            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                // A reaped pid may be given to another process, so it is forgotten here and the
                // destructor sends no signal to it.
                pid = -1;
                // Death by a signal is kept apart from an ordinary exit: SIGTERM is 15 and would
                // give 143, not 0.
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }

            if (waited >= timeoutMilliseconds)
                return std::nullopt;

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    /** Everything written to standard output; call once the process has ended. */
    std::string readOutput() const
    {
        std::string output;
        char buffer[1024];

        for (;;)
        {
            const auto n = ::read (readEnd, buffer, sizeof (buffer));

            if (n <= 0)
                break;

            output.append (buffer, static_cast<std::size_t> (n));
        }

        return output;
    }

private:
    pid_t pid = -1;
    int readEnd = -1;
};
} // namespace

TEST (StandInProgram, ServesTheProbeLogsRequestsAndStopsCleanlyOnSigterm)
{
    TemporaryEnvironment environment;
    const auto portFile = environment.getRoot().getChildFile ("port");

    StandInProcess process (portFile);
    ASSERT_TRUE (process.isRunning());

    // If the file never appears, loading it gives an empty string, whose integer value is 0, and
    // the port assertion fails.
    for (int waited = 0; ! portFile.existsAsFile() && waited < 10000; waited += 10)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));

    const auto port = portFile.loadFileAsString().trim().getIntValue();
    ASSERT_GT (port, 0);

    const auto baseUrl = "http://127.0.0.1:" + juce::String (port);
    int status = 0;
    auto options = juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                       .withConnectionTimeoutMs (10000)
                       .withStatusCode (&status)
                       .withHttpRequestCmd ("HEAD");

    {
        auto stream = juce::URL (baseUrl + "/").createInputStream (options);
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (status, 200);
    }

    {
        auto stream = juce::URL (baseUrl + "/nowhere?token=secret").createInputStream (options.withHttpRequestCmd ("GET"));
        ASSERT_NE (stream, nullptr);
        EXPECT_EQ (status, 404);
    }

    process.signal (SIGTERM);
    // An empty optional is unequal to 0, so this also fails when the child does not end in time.
    EXPECT_EQ (process.waitForExit (10000), 0);

    const auto output = process.readOutput();
    EXPECT_NE (output.find ("listening on " + baseUrl.toStdString() + "\n"), std::string::npos) << output;
    EXPECT_NE (output.find ("HEAD / 200\n"), std::string::npos) << output;
    EXPECT_NE (output.find ("GET /nowhere 404\n"), std::string::npos) << output;
    EXPECT_EQ (output.find ("secret"), std::string::npos) << "queries are not logged";
}
} // namespace dorvane::test
