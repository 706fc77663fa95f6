// Download throughput of the download manager against curl, from a local web server to disk.
//
// Makes one large file (1024 MiB unless DORVANE_BENCH_FILE_MIB says otherwise) and six smaller
// ones (DORVANE_BENCH_SIX_MIB each, 256 by default) in a temporary folder, serves them with
// nginx on a loopback port (started and stopped here; skipped with a message when nginx is not
// installed) and with the in-process stand-in server, and prints for each: MB/s of the manager,
// of `curl -o` and of `curl -o` followed by `sync --data`, the ratios, the manager's CPU time per GiB
// and its peak memory growth.
// Everything it starts is stopped and everything it writes is deleted before it returns.

#include <standins/StandInServer.h>
#include <zq/features/download/DownloadManager.h>

#include <juce_events/juce_events.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace
{
namespace download = zq::Features::Download;

// A double, so that dividing byte counts by it keeps the fraction; mebibytesFromEnvironment casts
// it back to an integer, which loses nothing as the value is whole.
constexpr double mebibyte = 1024.0 * 1024.0;
// Ten minutes for each wait rather than for a whole run: files are waited for one after another,
// and each wait gets the full limit.
constexpr int runTimeoutMs = 600000;

// Finds the line that starts with the field and parses the number behind it. The field must
// include its colon: for "VmRSS:     5120 kB", atoll skips the blanks, stops at the unit and gives
// 5120. Without such a line, or when the file cannot be opened, the result is -1.
long long readStatusKilobytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (field));

    return -1;
}

/** Resets the process's peak resident size to its current size (Linux 4.0 and later). */
void resetPeakMemory()
{
    std::ofstream ("/proc/self/clear_refs") << "5";
}

// User plus system time, with the microsecond parts added as fractions. The counters only grow
// over the life of the process, so callers read them before and after a run and subtract.
// RUSAGE_CHILDREN covers only children that have ended and been waited for.
double cpuSeconds (int who)
{
    rusage usage {};
    ::getrusage (who, &usage);
    return static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The result of one run. A default-constructed one counts as failed, so it loses to any successful
// run in runAgainst and prints as FAILED.
struct Figures
{
    bool ok = false;
    double seconds = 0.0;
    double cpuSeconds = 0.0;
    // Stays at -1 for curl runs, which do not measure it; printRow leaves negative values out.
    long long peakGrowthKilobytes = -1;
};

// Searches a fixed list of folders in this order and ignores PATH; the sbin folders are there
// because nginx is often installed in one. When nothing is found the result is an empty File,
// which callers detect with existsAsFile().
juce::File findProgram (const juce::String& name)
{
    for (const auto& folder : juce::StringArray::fromTokens ("/usr/sbin:/usr/bin:/sbin:/bin:/usr/local/sbin:/usr/local/bin", ":", ""))
    {
        const auto candidate = juce::File (folder).getChildFile (name);

        if (candidate.existsAsFile())
            return candidate;
    }

    return {};
}

// Fills the file block by block with pseudo-random words. The file must not exist yet, because
// JUCE's output stream appends to an existing one.
bool writeTestFile (const juce::File& file, long long bytes)
{
    juce::FileOutputStream out (file, 1 << 20);

    if (out.failedToOpen())
        return false;

    // One mebibyte held as 131072 words of eight bytes, matching the size of the stream's buffer.
    std::vector<juce::uint64> block ((1 << 20) / sizeof (juce::uint64));
    // The shifts and xors below would turn a zero state into zero for ever, so the start value
    // must not be zero. Being fixed, it gives the same contents in every run, and as the state
    // carries over between blocks the file is not one block repeated.
    juce::uint64 state = 0x9e3779b97f4a7c15ull;

    for (long long written = 0; written < bytes;)
    {
        for (auto& word : block)
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }

        // The last block may be cut short: for 1.5 MiB the first pass writes 1 MiB and the second
        // 512 KiB.
        const auto n = static_cast<size_t> (std::min<long long> (bytes - written, static_cast<long long> (block.size() * sizeof (juce::uint64))));

        if (! out.write (block.data(), n))
            return false;

        written += static_cast<long long> (n);
    }

    // Flushing comes before the status check so that an error in writing the buffered remainder is
    // still reported.
    out.flush();
    return out.getStatus().wasOk();
}

// Binding to port 0 lets the system choose an unused port. The socket is closed before returning
// because nginx has to listen on that port itself. Returns -1 when no listener can be made.
int findFreePort()
{
    juce::StreamingSocket socket;

    if (! socket.createListener (0, "127.0.0.1"))
        return -1;

    const auto port = socket.getBoundPort();
    socket.close();
    return port;
}

// Tries to connect until something accepts or the time is up. Each attempt uses a new socket, and
// the pause keeps the loop from spinning, since a refused loopback connection returns at once.
bool waitForPort (int port, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

    while (juce::Time::getMillisecondCounter() < end)
    {
        juce::StreamingSocket socket;

        if (socket.connect ("127.0.0.1", port, 200))
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}

/** nginx on a loopback port serving a folder, as the current user, for the life of the object. */
class LocalNginx
{
public:
    // Every early return leaves running false, so callers must ask isRunning() before using the
    // address. Construction blocks until nginx accepts connections, or for about five seconds.
    LocalNginx (const juce::File& program, const juce::File& workFolder, const juce::File& rootFolder)
    {
        port = findFreePort();

        if (port <= 0)
            return;

        const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
        workFolder.createDirectory();
        const auto config = workFolder.getChildFile ("nginx.conf");
        juce::String text;
        // With the daemon and master process off, nginx stays the single process started here, so
        // killing that child stops the whole server. The pid, log and temporary paths all lie in
        // the work folder, which the current user can write and which is deleted at the end.
        text << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "pid " << path (workFolder.getChildFile ("nginx.pid")) << ";\n"
             << "error_log " << path (workFolder.getChildFile ("error.log")) << " warn;\n"
             << "events { worker_connections 64; }\n"
             << "http {\n"
             << "    access_log off;\n    sendfile on;\n    tcp_nopush on;\n"
             << "    default_type application/octet-stream;\n"
             << "    client_body_temp_path " << path (workFolder.getChildFile ("body")) << ";\n"
             << "    proxy_temp_path " << path (workFolder.getChildFile ("proxy")) << ";\n"
             << "    fastcgi_temp_path " << path (workFolder.getChildFile ("fastcgi")) << ";\n"
             << "    uwsgi_temp_path " << path (workFolder.getChildFile ("uwsgi")) << ";\n"
             << "    scgi_temp_path " << path (workFolder.getChildFile ("scgi")) << ";\n"
             << "    server { listen 127.0.0.1:" << port << "; root " << path (rootFolder) << "; }\n"
             << "}\n";

        if (! config.replaceWithText (text, false, false, "\n"))
            return;

        // The error log given on the command line too, so nginx never touches the system's.
        const juce::StringArray arguments { program.getFullPathName(), "-p", path (workFolder) + "/",
                                            "-e", path (workFolder.getChildFile ("error.log")), "-c", path (config) };

        // The flags of 0 ask for no output pipes, so nginx cannot stall on a pipe that nobody
        // reads. A successful start is not enough: the port must also answer before the server
        // counts as running.
        if (process.start (arguments, 0) && waitForPort (port, 5000))
            running = true;
    }

    ~LocalNginx()
    {
        // Asks the process itself and not the running flag, so an nginx that started but did not
        // answer in time is stopped too. The wait lets it end before its folder is deleted.
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
    }

    [[nodiscard]] bool isRunning() const noexcept { return running; }
    // Has no trailing slash; runAgainst adds "/large.bin" and the like.
    [[nodiscard]] std::string getBaseUrl() const { return "http://127.0.0.1:" + std::to_string (port); }

private:
    juce::ChildProcess process;
    int port = -1;
    bool running = false;
};

// Addresses and targets are paired by index, so there must be a target for each address. All
// downloads are started before the first wait, which lets them overlap. The CPU time is that of
// the whole process, including a server running inside it.
Figures downloadWithManager (download::DownloadManager& manager, const std::vector<std::string>& addresses, const std::vector<juce::File>& targets)
{
    Figures figures;
    // The reset comes before the baseline is read, so that the peak read at the end belongs to
    // this run. With 40 MiB resident at the start and a peak of 52 MiB, the growth is 12 MiB.
    resetPeakMemory();
    const auto rssBefore = readStatusKilobytes ("VmRSS:");
    const auto cpuBefore = cpuSeconds (RUSAGE_SELF);
    const auto started = std::chrono::steady_clock::now();

    std::vector<std::shared_ptr<download::DownloadOperation>> operations;

    for (size_t i = 0; i < addresses.size(); ++i)
        operations.push_back (manager.downloadToFile (juce::URL (juce::String (addresses[i])), targets[i], {}, {}, 1, {}));

    figures.ok = true;

    for (const auto& operation : operations)
    {
        // A download that exceeds the limit is cancelled, and the wait without a timeout then
        // comes before its result is read. One failure makes the whole run fail, but the loop goes
        // on so that no operation is left unwaited for when the caller deletes the targets.
        if (! operation->waitForCompletion (runTimeoutMs))
            operation->cancel();

        operation->waitForCompletion();
        figures.ok = figures.ok && operation->getResult().status == download::DownloadStatus::Succeeded;
    }

    figures.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    figures.cpuSeconds = cpuSeconds (RUSAGE_SELF) - cpuBefore;
    figures.peakGrowthKilobytes = readStatusKilobytes ("VmHWM:") - rssBefore;
    return figures;
}

// Starts one curl process per address, all at once, then waits for them in turn. CPU time is read
// only after the waits, because the system adds a child's time once it has been waited for; with
// syncAfter it includes the sync process.
Figures downloadWithCurl (const juce::File& curl, const std::vector<std::string>& addresses, const std::vector<juce::File>& targets, bool syncAfter)
{
    Figures figures;
    const auto cpuBefore = cpuSeconds (RUSAGE_CHILDREN);
    const auto started = std::chrono::steady_clock::now();

    std::vector<std::unique_ptr<juce::ChildProcess>> processes;

    for (size_t i = 0; i < addresses.size(); ++i)
    {
        auto process = std::make_unique<juce::ChildProcess>();
        // Without --fail, curl would save the server's error page and exit with 0, and the exit
        // code check below would take that for a success.
        const juce::StringArray arguments { curl.getFullPathName(), "--silent", "--fail", "--output", targets[i].getFullPathName(), juce::String (addresses[i]) };

        if (process->start (arguments, 0))
            processes.push_back (std::move (process));
    }

    // Only processes that started are kept, so a smaller count reveals one that did not.
    figures.ok = processes.size() == addresses.size();

    for (auto& process : processes)
    {
        if (! process->waitForProcessToFinish (runTimeoutMs))
        {
            process->kill();
            figures.ok = false;
        }

        figures.ok = figures.ok && process->getExitCode() == 0;
    }

    if (syncAfter)
    {
        // What the manager does before it moves a file into place: the data reaches the disk.
        juce::StringArray arguments { "/bin/sync", "--data" };

        for (const auto& target : targets)
            arguments.add (target.getFullPathName());

        juce::ChildProcess sync;

        if (sync.start (arguments, 0))
            sync.waitForProcessToFinish (runTimeoutMs);
    }

    // Read after the optional sync, so the time spent flushing counts towards the rate.
    figures.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    figures.cpuSeconds = cpuSeconds (RUSAGE_CHILDREN) - cpuBefore;

    for (const auto& target : targets)
        figures.ok = figures.ok && target.existsAsFile();

    return figures;
}

// The byte count is the total over all files of the run. For 1536 MiB in 3 s with 0.6 s of CPU
// time it prints 512 MiB/s and 0.40 s/GiB.
void printRow (const char* label, const Figures& figures, long long bytes, bool withMemory)
{
    if (! figures.ok)
    {
        std::printf ("  %-34s FAILED\n", label);
        return;
    }

    const auto rate = static_cast<double> (bytes) / mebibyte / figures.seconds;
    const auto cpuPerGiB = figures.cpuSeconds / (static_cast<double> (bytes) / (1024.0 * mebibyte));
    std::printf ("  %-34s %8.1f MiB/s  %6.2f s  CPU %5.2f s/GiB", label, rate, figures.seconds, cpuPerGiB);

    if (withMemory && figures.peakGrowthKilobytes >= 0)
        std::printf ("  peak memory +%.1f MiB", static_cast<double> (figures.peakGrowthKilobytes) / 1024.0);

    std::printf ("\n");
}

// Run after each measurement so that the next one starts without its targets, and so that
// downloadWithCurl's check for existing files cannot be met by leftovers.
void clearTargets (const std::vector<juce::File>& targets)
{
    for (const auto& target : targets)
        target.deleteFile();
}

// Bytes per second, or 0 for a failed run. The ratios put the curl rate through std::max with 1.0,
// so a failed curl run cannot cause a division by zero.
double rateOf (const Figures& figures, long long bytes)
{
    return figures.ok ? static_cast<double> (bytes) / figures.seconds : 0.0;
}

/** One server: the large file alone (best of two rounds each), then six files at once. */
void runAgainst (const char* serverName, const std::string& baseUrl, const juce::File& curl, const juce::File& outFolder, long long largeBytes, long long sixBytes, bool memoryIsMeaningful)
{
    std::printf ("\n%s (%s)\n", serverName, baseUrl.c_str());

    const std::vector<std::string> large { baseUrl + "/large.bin" };
    const std::vector<juce::File> largeTargets { outFolder.getChildFile ("large.bin") };
    std::vector<std::string> six;
    std::vector<juce::File> sixTargets;

    for (int i = 0; i < 6; ++i)
    {
        six.push_back (baseUrl + "/six" + std::to_string (i) + ".bin");
        sixTargets.push_back (outFolder.getChildFile ("six" + std::to_string (i) + ".bin"));
    }

    // Takes the second run if the first failed, or if the second succeeded in less time; a tie
    // keeps the first. The whole record is chosen, so CPU time and memory come from the same round
    // as the time shown.
    const auto best = [] (const Figures& a, const Figures& b) { return (! a.ok || (b.ok && b.seconds < a.seconds)) ? b : a; };

    Figures managerLarge, curlLarge, curlSyncLarge;
    {
        // One manager serves both rounds, and the block destroys it before the six-file test
        // creates its own.
        download::DownloadManager manager;

        for (int round = 0; round < 2; ++round)
        {
            managerLarge = round == 0 ? downloadWithManager (manager, large, largeTargets) : best (managerLarge, downloadWithManager (manager, large, largeTargets));
            clearTargets (largeTargets);

            if (curl.existsAsFile())
            {
                const auto c = downloadWithCurl (curl, large, largeTargets, false);
                curlLarge = round == 0 ? c : best (curlLarge, c);
                clearTargets (largeTargets);
                const auto s = downloadWithCurl (curl, large, largeTargets, true);
                curlSyncLarge = round == 0 ? s : best (curlSyncLarge, s);
                clearTargets (largeTargets);
            }
        }
    }

    std::printf (" one file of %.0f MiB (best of 2):\n", static_cast<double> (largeBytes) / mebibyte);
    printRow ("download manager", managerLarge, largeBytes, memoryIsMeaningful);

    if (curl.existsAsFile())
    {
        printRow ("curl -o", curlLarge, largeBytes, false);
        printRow ("curl -o, then sync --data", curlSyncLarge, largeBytes, false);
        std::printf ("  ratio manager / curl: %.2f   manager / (curl + sync): %.2f\n",
                     rateOf (managerLarge, largeBytes) / std::max (1.0, rateOf (curlLarge, largeBytes)),
                     rateOf (managerLarge, largeBytes) / std::max (1.0, rateOf (curlSyncLarge, largeBytes)));
    }

    // Rounds alternate between the manager and curl, so that neither always meets a disk still
    // writing back the other's files.
    Figures managerSix, curlSix, curlSyncSix;

    {
        download::DownloadManager manager;

        for (int round = 0; round < 2; ++round)
        {
            const auto m = downloadWithManager (manager, six, sixTargets);
            managerSix = round == 0 ? m : best (managerSix, m);
            clearTargets (sixTargets);

            if (curl.existsAsFile())
            {
                const auto c = downloadWithCurl (curl, six, sixTargets, false);
                curlSix = round == 0 ? c : best (curlSix, c);
                clearTargets (sixTargets);

                const auto s = downloadWithCurl (curl, six, sixTargets, true);
                curlSyncSix = round == 0 ? s : best (curlSyncSix, s);
                clearTargets (sixTargets);
            }
        }
    }

    std::printf (" six files of %.0f MiB at once (best of 2):\n", static_cast<double> (sixBytes) / mebibyte);
    // The files download together, so the rate is based on their combined size: six times 256 MiB
    // is 1536 MiB by default.
    printRow ("download manager (6 workers)", managerSix, 6 * sixBytes, memoryIsMeaningful);

    if (curl.existsAsFile())
    {
        printRow ("six curl -o processes", curlSix, 6 * sixBytes, false);
        printRow ("six curl -o, then sync --data", curlSyncSix, 6 * sixBytes, false);
        std::printf ("  ratio manager / curl: %.2f   manager / (curl + sync): %.2f\n",
                     rateOf (managerSix, 6 * sixBytes) / std::max (1.0, rateOf (curlSix, 6 * sixBytes)),
                     rateOf (managerSix, 6 * sixBytes) / std::max (1.0, rateOf (curlSyncSix, 6 * sixBytes)));
    }
}

// Falls back when the variable is unset, zero, negative or does not start with a number. A value
// of 64 gives 67108864 bytes.
long long mebibytesFromEnvironment (const char* name, long long fallback)
{
    const auto* value = std::getenv (name);
    const auto parsed = value != nullptr ? std::atoll (value) : 0;
    return static_cast<long long> (mebibyte) * (parsed > 0 ? parsed : fallback);
}
} // namespace

int main()
{
    // Declared first so that it is destroyed last, after everything in main that uses JUCE.
    const juce::ScopedJuceInitialiser_GUI framework;

    const auto largeBytes = mebibytesFromEnvironment ("DORVANE_BENCH_FILE_MIB", 1024);
    const auto sixBytes = mebibytesFromEnvironment ("DORVANE_BENCH_SIX_MIB", 256);

    // Picks a name that is not taken, so the recursive delete at the end removes only what this
    // run created.
    const auto work = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dorvane-download-bench", "");
    const auto www = work.getChildFile ("www");
    const auto out = work.getChildFile ("out");

    if (! www.createDirectory() || ! out.createDirectory())
    {
        std::fprintf (stderr, "cannot create %s\n", work.getFullPathName().toRawUTF8());
        return 1;
    }

    std::printf ("Download throughput, files in %s\n", work.getFullPathName().toRawUTF8());
    std::printf ("making the files ...\n");
    // Making the files can take a while, and redirected output is buffered, so the message is
    // pushed out first.
    std::fflush (stdout);

    bool made = writeTestFile (www.getChildFile ("large.bin"), largeBytes);

    for (int i = 0; i < 6 && made; ++i)
        made = writeTestFile (www.getChildFile ("six" + juce::String (i) + ".bin"), sixBytes);

    if (! made)
    {
        std::fprintf (stderr, "cannot write the test files\n");
        work.deleteRecursively();
        return 1;
    }

    const auto curl = findProgram ("curl");

    if (! curl.existsAsFile())
        std::printf ("curl is not installed (apt-get install curl): the curl comparison is skipped\n");

    // The manager's files are synced to disk before they are moved into place; curl's are not,
    // so the table also shows curl followed by a sync of its file.
    if (const auto nginx = findProgram ("nginx"); nginx.existsAsFile())
    {
        LocalNginx server (nginx, work.getChildFile ("nginx"), www);

        if (server.isRunning())
            runAgainst ("nginx", server.getBaseUrl(), curl, out, largeBytes, sixBytes, true);
        else
            std::printf ("\nnginx did not start: the nginx runs are skipped (see %s)\n",
                         work.getChildFile ("nginx/error.log").getFullPathName().toRawUTF8());
    }
    else
    {
        std::printf ("\nnginx is not installed (apt-get install nginx-light): the nginx runs are skipped\n");
    }

    {
        // The stand-in keeps its bodies in memory (and copies one per request), so its rows show
        // no memory figure and their CPU time includes the server's.
        dorvane::test::StandInServer standIn;

        // These names must match the ones runAgainst requests, or those downloads find no reply
        // registered here.
        for (const auto& name : { juce::String ("large.bin"), juce::String ("six0.bin"), juce::String ("six1.bin"), juce::String ("six2.bin"),
                                  juce::String ("six3.bin"), juce::String ("six4.bin"), juce::String ("six5.bin") })
        {
            // Each file is read whole and copied into a reply body; this block is freed before the
            // next file is read. With the default sizes the bodies add up to 2560 MiB.
            juce::MemoryBlock bytes;
            www.getChildFile (name).loadFileAsData (bytes);
            standIn.on ("GET", "/" + name.toStdString(),
                        dorvane::test::StandInServer::Reply::withBody (200, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()),
                                                                       "application/octet-stream"));
        }

        runAgainst ("stand-in server", standIn.getBaseUrl(), curl, out, largeBytes, sixBytes, false);
    }

    // Both servers have gone out of scope by now, so nothing started here still serves from the
    // folder.
    work.deleteRecursively();
    std::printf ("\ndone\n");
    return 0;
}
