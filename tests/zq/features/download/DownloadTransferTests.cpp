/*
 * Checks what happens to the bytes of a download: how they are written to a temporary file and
 * moved to the target, which bodies count as complete, and which addresses may be fetched. Most
 * tests script a reply with a certain framing, speed or defect, run one job and wait for its
 * completion, then compare the result, the target's content and the full folder listing. The
 * listing matters because a leftover temporary file would appear in it. The tests of file names
 * and address rules call static functions directly and need neither server nor manager.
 */
#include "DownloadTestSupport.h"

#include <zq/features/download/DownloadAddressPolicy.h>
#include <zq/features/download/TemporaryDownloadFiles.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace dorvane::test
{
namespace
{
using download::DownloadStatus;
using Reply = StandInServer::Reply;
using Framing = StandInServer::Framing;

// Wraps bytes in a 200 reply that the tests can then slow down, cut short or frame differently.
Reply bodyReply (const std::string& bytes)
{
    return Reply::withBody (200, bytes, "application/octet-stream");
}

TEST_F (DownloadTest, StaleTemporaryFilesAreRemovedBeforeTheFirstWrite)
{
    const auto body = makeBytes (50000);
    files->add ("setup.bin", body);
    ASSERT_TRUE (folder.createDirectory());

    // The same job's file of an earlier run (ids restart at 1), others of that run, and files
    // that only look similar.
    const juce::StringArray stale { "setup.bin.1.tmp", "other.exe.17.tmp", "x.2.tmp" };
    // Each name breaks the pattern of a target name, a dot, digits and .tmp: "notes.tmp" has no
    // number, "report.v2.tmp" and "a.12b.tmp" mix letters into it, ".5.tmp" has no target name,
    // and the one ending in .keep goes on after the suffix.
    const juce::StringArray kept { "notes.tmp", "setup.bin.1.tmp.keep", "report.v2.tmp", ".5.tmp", "a.12b.tmp" };

    for (const auto& name : stale)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("left over from a crash"));

    for (const auto& name : kept)
        ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("keep"));

    CallbackLog log;
    download ("setup.bin", folder.getChildFile ("setup.bin"), log);
    ASSERT_TRUE (log.waitForCompletions (1));
    ASSERT_EQ (log.completions[0].status, DownloadStatus::Succeeded);
    // The first stale file has the very path this job writes to, so old text left in it would show
    // up here.
    EXPECT_EQ (readFile (folder.getChildFile ("setup.bin")), body);

    auto expected = kept;
    expected.add ("setup.bin");
    // Array comparison depends on order, so the expected names are sorted in the same way as
    // listFolder sorts its own.
    expected.sort (false);
    EXPECT_EQ (listFolder(), expected);
}

TEST (TemporaryDownloadFiles, NamesTheFileAfterTheTargetAndTheJob)
{
    const auto target = juce::File ("/some/folder/Setup.exe");
    EXPECT_EQ (download::TemporaryDownloadFiles::getTemporaryFile (target, 7).getFullPathName(), "/some/folder/Setup.exe.7.tmp");

    // Only the last number before .tmp is the job id, so "x.y.123.tmp" belongs to a target called
    // "x.y". Id 0 is accepted as well.
    for (const auto* name : { "Setup.exe.7.tmp", "a.0.tmp", "x.y.123.tmp" })
        EXPECT_TRUE (download::TemporaryDownloadFiles::isTemporaryFileName (name)) << name;

    // The suffix is case-sensitive, a sign or an empty number is refused, and "7.tmp" fails
    // because nothing stands before the number. A looser match could delete files that do not
    // belong to the manager.
    for (const auto* name : { "Setup.exe.tmp", ".7.tmp", "a.7.TMP", "a.-7.tmp", "a.7.tmp.x", "a..tmp", "7.tmp" })
        EXPECT_FALSE (download::TemporaryDownloadFiles::isTemporaryFileName (name)) << name;
}

TEST_F (DownloadTest, BodiesThatAreNotCompleteFailAndLeaveNoFile)
{
    struct Case
    {
        const char* label;
        Reply reply;
        int status;
    };

    const auto body = makeBytes (100000);
    // A success status alone is not enough. An empty 200 reply fails, and so does a body with
    // 99999 of its 100000 announced bytes, the smallest possible shortfall.
    const std::vector<Case> cases {
        { "empty body", Reply::empty (200), 200 },
        { "cut short after announcing its length", bodyReply (body).cutShortAfter (60000), 200 },
        { "cut short in the last read", bodyReply (body).cutShortAfter (99999), 200 },
        { "not found", Reply::text (404, "missing"), 404 },
    };

    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("target.bin");
    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);

        // An earlier file at the target stays as it was.
        ASSERT_TRUE (target.replaceWithText ("the old file"));
        // A new name for each case, f1 to f4, so that a scripted reply cannot be used by another
        // case.
        const auto name = "f" + std::to_string (++n);
        files->scriptReply (name, c.reply);

        CallbackLog log;
        download (name, target, log);
        ASSERT_TRUE (log.waitForCompletions (1));

        EXPECT_EQ (log.completions[0].status, DownloadStatus::Failed);
        EXPECT_EQ (log.completions[0].httpStatus, c.status);
        // The message carries the status that was received, so a body cut short reads "HTTP 200"
        // although the job failed.
        EXPECT_EQ (log.completions[0].errorMessage, "Download failed (HTTP " + juce::String (c.status) + ")");
        EXPECT_EQ (target.loadFileAsString(), "the old file");
        // Only the old file may be left, so the partial temporary file must have been removed.
        EXPECT_EQ (listFolder(), juce::StringArray ("target.bin"));
    }
}

TEST_F (DownloadTest, ABodyWithoutALengthIsReadUntilTheConnectionCloses)
{
    const auto body = makeBytes (700000);
    // Neither framing announces a total length. The first body ends when the connection closes,
    // the second with the final chunk.
    files->scriptReply ("nolength", bodyReply (body).withFraming (Framing::untilClose));
    files->scriptReply ("chunked", bodyReply (body).withFraming (Framing::chunked));

    for (const auto* name : { "nolength", "chunked" })
    {
        SCOPED_TRACE (name);
        CallbackLog log;
        const auto target = folder.getChildFile (name);
        const auto operation = download (name, target, log);
        ASSERT_TRUE (log.waitForCompletions (1));

        EXPECT_EQ (log.completions[0].status, DownloadStatus::Succeeded);
        EXPECT_EQ (readFile (target), body);
        // Without a total there is nothing to divide by, so the 1.0 has to come from the job
        // having succeeded.
        EXPECT_FLOAT_EQ (operation->getProgress(), 1.0f);
        ASSERT_FALSE (log.progress.empty());

        // The total stays at -1 even in the last report, when the size is known from the bytes
        // received.
        for (const auto& report : log.progress)
            EXPECT_EQ (report.totalBytes, -1);

        EXPECT_EQ (log.progress.back().downloadedBytes, 700000);
    }
}

TEST_F (DownloadTest, AnExistingTargetIsReplacedInOneRename)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("Setup.exe");
    ASSERT_TRUE (target.replaceWithText ("old installer"));

    // A second name (hard link) of the old file keeps the old bytes: the new file takes the
    // target's name in one rename instead of being written into the old file.
    const auto otherName = folder.getChildFile ("old-link");
    // Both names now refer to the same file data, so writing into the target in place would change
    // what this name reads as well.
    ASSERT_EQ (::link (target.getFullPathName().toRawUTF8(), otherName.getFullPathName().toRawUTF8()), 0);

    const auto body = makeBytes (250000);
    files->add ("Setup.exe", body);
    CallbackLog log;
    download ("Setup.exe", target, log);
    ASSERT_TRUE (log.waitForCompletions (1));

    EXPECT_EQ (log.completions[0].status, DownloadStatus::Succeeded);
    EXPECT_EQ (readFile (target), body);
    EXPECT_EQ (otherName.loadFileAsString(), "old installer");
    // Upper case sorts before lower case in the case-sensitive order that listFolder uses, so
    // "Setup.exe" comes before "old-link".
    EXPECT_EQ (listFolder(), juce::StringArray ({ "Setup.exe", "old-link" }));
}

TEST_F (DownloadTest, AFailedMoveHasItsOwnMessageAndKeepsTheTarget)
{
    files->add ("data", makeBytes (1000));

    // A folder at the target's path (with something in it) cannot be replaced by a file.
    const auto target = folder.getChildFile ("data");
    // Creating the inner file also creates its parent folders, which turns the target path into a
    // folder that is not empty.
    ASSERT_TRUE (target.getChildFile ("inside").create());

    CallbackLog log;
    download ("data", target, log);
    ASSERT_TRUE (log.waitForCompletions (1));

    EXPECT_EQ (log.completions[0].status, DownloadStatus::Failed);
    // The transfer itself succeeded and only the move failed, so the status stays 200 and the
    // message tells the two apart.
    EXPECT_EQ (log.completions[0].httpStatus, 200);
    EXPECT_EQ (log.completions[0].errorMessage, download::DownloadManager::moveFailedMessage);
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());
    // The listing includes folders, so "data" is the folder itself and no temporary file remains
    // beside it.
    EXPECT_EQ (listFolder(), juce::StringArray ("data"));
}

TEST_F (DownloadTest, AFullDiskFailsTheDownloadAndKeepsTheOldFile)
{
    ASSERT_TRUE (folder.createDirectory());
    const auto target = folder.getChildFile ("big.bin");
    ASSERT_TRUE (target.replaceWithText ("the old file"));
    files->add ("big.bin", makeBytes (2000000));

    // A file size limit makes writes past 300000 bytes fail as on a full disk (EFBIG instead
    // of the signal, which is ignored here).
    const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previous), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft limit again afterwards.
    rlimit limited = previous;
    limited.rlim_cur = 300000;
    // The limit applies to the whole process, so it also reaches the manager's worker threads. It
    // must be lifted before other tests write large files.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);

    CallbackLog log;
    download ("big.bin", target, log);
    // Kept in a variable instead of asserted at once: a failing ASSERT returns from the test and
    // would leave the limit and the ignored signal in place for the tests after it.
    const auto completed = log.waitForCompletions (1);

    ::setrlimit (RLIMIT_FSIZE, &previous);
    // Restored after the limit, because the default action of this signal ends the process and a
    // write could still hit the limit before that.
    std::signal (SIGXFSZ, previousHandler);

    ASSERT_TRUE (completed);
    EXPECT_EQ (log.completions[0].status, DownloadStatus::Failed);
    EXPECT_EQ (log.completions[0].errorMessage, download::DownloadManager::writeFailedMessage);
    EXPECT_EQ (target.loadFileAsString(), "the old file");
    EXPECT_EQ (listFolder(), juce::StringArray ("big.bin"));
}

TEST_F (DownloadTest, SkipWithoutOverwriteKeepsATargetThatAppearedMeanwhile)
{
    files->add ("late", "downloaded");
    files->setHeld ("late", true);
    const auto target = folder.getChildFile ("late");
    CallbackLog log;

    const auto batch = manager->createBatch ("b", 1, download::DownloadPriority::Normal);
    // The target does not exist yet, so the check at the start lets the job through. Skip is on
    // and overwrite is off, which makes the job look again before it moves its file.
    const auto operation = batch->downloadToFileInBatch (urlOf ("late"), target, log.completion(), {}, true, false, {});
    ASSERT_TRUE (runMessageLoopUntil ([this] { return files->countHeld ("late") == 1; }));

    // The reply is still held, so the file appears after the first check but before the download
    // can finish.
    ASSERT_TRUE (target.replaceWithText ("appeared"));
    files->releaseAll();
    ASSERT_TRUE (log.waitForCompletions (1));

    // The downloaded bytes are dropped in favour of the file that appeared, and the result names
    // that case instead of a plain success.
    EXPECT_EQ (log.completions[0].status, DownloadStatus::ExistingFileUsed);
    EXPECT_EQ (log.completions[0].file, target);
    EXPECT_EQ (target.loadFileAsString(), "appeared");
    EXPECT_FLOAT_EQ (operation->getProgress(), 1.0f);
    EXPECT_EQ (listFolder(), juce::StringArray ("late"));
}

TEST_F (DownloadTest, CancelDuringTheReadingClosesTheConnectionWithoutAFinalReport)
{
    const auto body = makeBytes (2000000);
    // At 4000 bytes every 20 ms the 2000000 bytes would take about 10 s, so the cancel falls well
    // inside the transfer.
    files->scriptReply ("slow", bodyReply (body).slowly (4000, 20));
    manager->setProgressIntervalMs (24 * 3600 * 1000); // only a forced report could come
    CallbackLog log;

    const auto target = folder.getChildFile ("slow");
    const auto operation = download ("slow", target, log);
    // With reports switched off by the long interval, a growing temporary file is the sign that
    // reading has begun. Its path is derived from the target and the job's id.
    ASSERT_TRUE (runMessageLoopUntil ([&] { return download::TemporaryDownloadFiles::getTemporaryFile (target, operation->getId()).getSize() > 0; }));

    operation->cancel();
    ASSERT_TRUE (log.waitForCompletions (1));
    // Gives a late progress report time to arrive; without it the check for an empty list could
    // pass too early.
    drainMessages();

    EXPECT_EQ (log.completions[0].status, DownloadStatus::Cancelled);
    // The attempt had already begun, so it counts, unlike that of a job cancelled in the queue.
    EXPECT_EQ (log.completions[0].attempts, 1);
    EXPECT_TRUE (log.completions[0].errorMessage.isEmpty());
    EXPECT_TRUE (log.progress.empty());
    EXPECT_TRUE (listFolder().isEmpty());
}

TEST_F (DownloadTest, ProgressIsThrottledAndEndsWithAForcedReport)
{
    // About 2.5 s of steady reading.
    const auto body = makeBytes (250000);
    files->scriptReply ("steady", bodyReply (body).slowly (2000, 20));
    CallbackLog log;

    const auto started = juce::Time::getMillisecondCounter();
    download ("steady", folder.getChildFile ("steady"), log);
    ASSERT_TRUE (log.waitForCompletions (1));
    // Both values are unsigned, so the difference stays right even if the counter wraps around in
    // between.
    const auto elapsed = juce::Time::getMillisecondCounter() - started;

    ASSERT_EQ (log.completions[0].status, DownloadStatus::Succeeded);
    EXPECT_TRUE (log.allOnMessageThread);

    // At least one throttled report came before the forced one, and never more than one per
    // interval of the time the whole download took.
    EXPECT_GE (log.progress.size(), 2u);
    // Allows one report for each full second plus the forced one: 2600 ms gives 2600 / 1000 + 1 =
    // 3.
    EXPECT_LE (log.progress.size(), elapsed / 1000 + 1);

    // Equal counts are allowed, since the forced report may come with no new bytes after a
    // throttled one.
    for (std::size_t i = 1; i < log.progress.size(); ++i)
        EXPECT_GE (log.progress[i].downloadedBytes, log.progress[i - 1].downloadedBytes);

    EXPECT_EQ (log.progress.back().downloadedBytes, 250000);
    EXPECT_EQ (log.progress.back().totalBytes, 250000);
}

TEST_F (DownloadTest, AMemoryJobDecodesOnlyGzipAsWritten)
{
    const auto text = std::string ("a body that compresses well, ") + std::string (20000, 'z');
    juce::MemoryOutputStream compressed;

    {
        // The inner block matters: the compressor writes its remaining output when it is
        // destroyed, so the data is complete only after the closing brace.
        juce::GZIPCompressorOutputStream gzip (compressed, 9, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (text.data(), text.size());
    }

    const std::string encoded (static_cast<const char*> (compressed.getData()), compressed.getDataSize());
    files->scriptReply ("gz", bodyReply (encoded).withHeader ("Content-Encoding", "gzip"));
    // The bytes are the same but the header is in upper case. The value is compared exactly, so
    // this body is expected back still compressed.
    files->scriptReply ("upper", bodyReply (encoded).withHeader ("Content-Encoding", "GZIP"));
    files->add ("plain", text);

    struct Case
    {
        const char* name;
        std::string expected;
    };

    for (const auto& c : { Case { "gz", text }, Case { "upper", encoded }, Case { "plain", text } })
    {
        SCOPED_TRACE (c.name);
        CallbackLog log;
        manager->downloadToMemory (urlOf (c.name), log.completion(), {}, 1, {});
        ASSERT_TRUE (log.waitForCompletions (1));

        const auto& result = log.completions[0];
        EXPECT_EQ (result.status, DownloadStatus::Succeeded);
        EXPECT_EQ (result.kind, download::DownloadKind::Memory);
        // Must stop the test on null, because the next line dereferences the pointer.
        ASSERT_NE (result.data, nullptr);
        EXPECT_EQ (std::string (static_cast<const char*> (result.data->getData()), result.data->getSize()), c.expected);
    }

    CallbackLog failed;
    manager->downloadToMemory (urlOf ("missing"), failed.completion(), {}, 1, {});
    ASSERT_TRUE (failed.waitForCompletions (1));
    EXPECT_EQ (failed.completions[0].status, DownloadStatus::Failed);
    EXPECT_EQ (failed.completions[0].httpStatus, 404);
    // A failed memory job hands over no data at all, not an empty block, so callers have to check
    // the pointer before using it.
    EXPECT_EQ (failed.completions[0].data, nullptr);
}

TEST_F (DownloadTest, RedirectsAreFollowedOnlyToHttpAndHttpsAddresses)
{
    const auto body = makeBytes (3000);
    files->add ("real", body);
    // Resolved against /moved/relative, the two dots leave the "moved" folder and lead to
    // /files/real.
    server.on ("GET", "/moved/relative", Reply::redirect (302, "../files/real"));
    server.on ("GET", "/moved/absolute", Reply::redirect (301, server.getBaseUrl() + "/files/real"));
    server.on ("GET", "/moved/ftp", Reply::redirect (302, "ftp://127.0.0.1/files/real"));
    server.on ("GET", "/moved/file", Reply::redirect (307, "file:///etc/hostname"));
    server.on ("GET", "/moved/loop", Reply::redirect (302, "/moved/loop"));

    struct Case
    {
        std::string address;
        int status;
        int httpStatus;
    };

    const auto base = server.getBaseUrl();
    // A refused redirect is reported with its own status, such as 302 or 307, because that was the
    // last reply received. An address refused from the start gives 0, as no request is made for
    // it.
    const std::vector<Case> cases {
        { base + "/moved/relative", DownloadStatus::Succeeded, 200 },
        { base + "/moved/absolute", DownloadStatus::Succeeded, 200 },
        { base + "/moved/ftp", DownloadStatus::Failed, 302 },
        { base + "/moved/file", DownloadStatus::Failed, 307 },
        { base + "/moved/loop", DownloadStatus::Failed, 302 },
        { "ftp://127.0.0.1:" + std::to_string (server.getPort()) + "/files/real", DownloadStatus::Failed, 0 },
        { "file:///etc/hostname", DownloadStatus::Failed, 0 },
    };

    int n = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.address);
        CallbackLog log;
        const auto target = folder.getChildFile ("r" + juce::String (++n));
        manager->downloadToFile (juce::URL (juce::String (c.address)), target, log.completion(), {}, 1, {});
        ASSERT_TRUE (log.waitForCompletions (1));
        EXPECT_EQ (log.completions[0].status, c.status);
        EXPECT_EQ (log.completions[0].httpStatus, c.httpStatus);
        // A refused or failed address must not leave even an empty file at the target.
        EXPECT_EQ (target.existsAsFile(), c.status == DownloadStatus::Succeeded);

        if (c.status == DownloadStatus::Succeeded)
        {
            EXPECT_EQ (readFile (target), body);
        }
    }

    // The loop was given up after the redirect limit.
    int loops = 0;

    for (const auto& request : server.getRequests())
        loops += request.path == "/moved/loop" ? 1 : 0;

    // The first request is not a redirect, hence the extra one: a limit of 3 would give 4 requests
    // in all.
    EXPECT_EQ (loops, download::DownloadAddressPolicy::maxRedirects + 1);
}

TEST (DownloadAddressPolicy, FetchesHttpAndHttpsAndNeverLeavesHttps)
{
    using Policy = download::DownloadAddressPolicy;

    // The scheme is matched without regard to case, and a port or a query does no harm.
    for (const auto* address : { "http://host/a", "https://host", "HTTPS://Host:8443/x?y=1" })
        EXPECT_TRUE (Policy::isFetchable (address)) << address;

    for (const auto* address : { "ftp://host/a", "file:///etc/passwd", "http:///nohost", "https:host", "//host/a", "", "javascript:x" })
        EXPECT_FALSE (Policy::isFetchable (address)) << address;

    struct Redirect
    {
        const char* from;
        const char* to;
        bool allowed;
    };

    // Moving from http up to https is allowed, but https may not fall back to http, even on the
    // same host. Other schemes are refused from either side.
    for (const auto& r : { Redirect { "https://a/x", "https://b/y", true },
                           Redirect { "https://a/x", "http://a/x", false },
                           Redirect { "https://a/x", "ftp://a/x", false },
                           Redirect { "http://a/x", "https://a/x", true },
                           Redirect { "http://a/x", "http://b/x", true },
                           Redirect { "http://a/x", "file:///x", false } })
        EXPECT_EQ (Policy::isRedirectAllowed (r.from, r.to), r.allowed) << r.from << " -> " << r.to;

    // Installers: https from anywhere, plain http only from this machine.
    for (const auto* address : { "https://cdn.example/a.exe", "http://127.0.0.1:8080/a.exe", "http://localhost/a.exe", "http://[::1]:9/a.exe" })
        EXPECT_TRUE (Policy::isAllowedInstallerAddress (juce::URL (address))) << address;

    for (const auto* address : { "http://cdn.example/a.exe", "http://127.0.0.1.example/a.exe", "http://127.0.0.1@cdn.example/a.exe", "ftp://127.0.0.1/a.exe", "file:///tmp/a.exe", "" })
        EXPECT_FALSE (Policy::isAllowedInstallerAddress (juce::URL (address))) << address;

    struct Location
    {
        const char* base;
        const char* location;
        const char* resolved;
    };

    // A leading slash replaces path and query but keeps the port, "r/s" replaces the last segment
    // so /p/q becomes /p/r/s, and "//b/c" keeps only the scheme. A base without a path gets a
    // slash first, and "?y=2" changes only the query.
    for (const auto& l : { Location { "https://a:1/p/q?x=1", "/r", "https://a:1/r" },
                           Location { "https://a/p/q", "r/s", "https://a/p/r/s" },
                           Location { "https://a/p/q", "//b/c", "https://b/c" },
                           Location { "https://a", "r", "https://a/r" },
                           Location { "http://a/p/q", "?y=2", "http://a/p/q?y=2" },
                           Location { "http://a/p", "https://c/d", "https://c/d" } })
        EXPECT_EQ (Policy::resolveLocation (l.base, l.location), juce::String (l.resolved)) << l.location;
}
} // namespace
} // namespace dorvane::test
