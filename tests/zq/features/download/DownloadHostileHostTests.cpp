// Downloads from a host whose answers break the rules of HTTP on purpose: every broken body
// fails with the old target kept, every well-formed one arrives whatever its header order.

#include "DownloadTestSupport.h"

#include <tests/support/HostileHttpServer.h>

#include <chrono>

namespace dorvane::test
{
namespace
{
using download::DownloadStatus;

std::string gzipOf (const std::string& text, int level = 9)
{
    juce::MemoryBlock compressed;

    {
        // Both streams have to be destroyed before the block is read: gzip goes first and writes
        // the end of its data, then out trims the block to the bytes written.
        juce::MemoryOutputStream out (compressed, false);
        juce::GZIPCompressorOutputStream gzip (out, level, juce::GZIPCompressorOutputStream::windowBitsGZIP);
        gzip.write (text.data(), text.size());
    }

    // The size is passed along because compressed data may contain zero bytes, where a plain C
    // string would end.
    return { static_cast<const char*> (compressed.getData()), compressed.getSize() };
}

std::string asString (const juce::MemoryBlock& block)
{
    // An empty block may have no data pointer, so it is answered without touching it.
    return block.getSize() == 0 ? std::string() : std::string (static_cast<const char*> (block.getData()), block.getSize());
}

class HostileHostTest : public DownloadTest
{
protected:
    juce::URL hostileUrl (const std::string& path) const
    {
        return juce::URL (juce::String (hostile.getBaseUrl() + path));
    }

    download::DownloadResult downloadFile (const std::string& path, const juce::File& target)
    {
        // The completion writes into this local log, so the function waits for it before
        // returning.
        CallbackLog log;
        manager->downloadToFile (hostileUrl (path), target, log.completion(), {}, 1, {});
        EXPECT_TRUE (log.waitForCompletions (1));
        // When no completion came, an empty result lets the caller's checks fail instead of
        // reading past the end of the list.
        return log.completions.empty() ? download::DownloadResult {} : log.completions[0];
    }

    /** Where downloadOverOldInstaller downloads to. */
    juce::File oldInstaller() const { return folder.getChildFile ("installer.bin"); }

    /**
        Serves the answer at a path of its own and downloads it to the old installer, which holds
        "the old installer" until then.
    */
    download::DownloadResult downloadOverOldInstaller (const std::string& answer)
    {
        EXPECT_TRUE (folder.createDirectory());
        // Written anew for each answer, so a file that an earlier case downloaded cannot pass for
        // the old one.
        EXPECT_TRUE (oldInstaller().replaceWithText ("the old installer"));

        // The counter is raised first, so the paths run "/answer1", "/answer2" and so on, and no
        // case meets the answer of another.
        const auto path = "/answer" + std::to_string (++answers);
        hostile.on (path, answer);
        return downloadFile (path, oldInstaller());
    }

    download::DownloadResult downloadMemory (const std::string& path, long long limit)
    {
        CallbackLog log;
        // The limit is given explicitly each time; the test of the default limit therefore calls
        // the manager itself.
        manager->downloadToMemory (hostileUrl (path), log.completion(), {}, 1, {}, limit);
        EXPECT_TRUE (log.waitForCompletions (1));
        return log.completions.empty() ? download::DownloadResult {} : log.completions[0];
    }

    HostileHttpServer hostile;
    int answers = 0;
};

// Ends with the blank line that closes the headers, so a chunked body can be appended directly.
const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nTransfer-Encoding: chunked\r\n\r\n";

TEST_F (HostileHostTest, BrokenBodiesFailAndKeepTheOldTarget)
{
    struct Case
    {
        const char* label;
        std::string answer;
    };

    const auto body = makeBytes (1000000);
    const auto framed = HostileHttpServer::chunked (body, 16384);
    const auto firstPart = HostileHttpServer::chunked (body.substr (0, 100000), 16384);
    // The closing chunk "0\r\n\r\n" is five characters long. Without it, 100000 bytes of sound
    // chunks remain, to which a case can append a broken one.
    const auto withoutLastChunk = firstPart.substr (0, firstPart.size() - 5);

    // Chunk sizes are hexadecimal, so 16384 is written as 4000. The second case looks for such a
    // size line and keeps two more characters, the line end of the chunk before it, so the cut
    // falls exactly between two chunks. "10000" promises 65536 bytes, but only 100 of the body and
    // the closing chunk follow. In the last three cases the body has 2000 bytes, so one of the two
    // lengths would fit it, and the answer must still be refused.
    const std::vector<Case> cases {
        { "chunked body cut half-way", chunkedHead + framed.substr (0, 500000) },
        { "chunked body cut after a whole chunk", chunkedHead + framed.substr (0, framed.find ("\r\n4000\r\n", 400000) + 2) },
        { "chunk size zz", chunkedHead + withoutLastChunk + "zz\r\n" + body.substr (0, 100) + "\r\n0\r\n\r\n" },
        { "chunk size -5", chunkedHead + withoutLastChunk + "-5\r\nabcde\r\n0\r\n\r\n" },
        { "chunk size ffffffffffffffff", chunkedHead + withoutLastChunk + "ffffffffffffffff\r\n" + body.substr (0, 1000) },
        { "chunk shorter than its size", chunkedHead + withoutLastChunk + "10000\r\n" + body.substr (0, 100) + "\r\n0\r\n\r\n" },
        { "missing last chunk", chunkedHead + withoutLastChunk },
        { "two lengths, the larger last",
          HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: 1000", "Content-Length: 2000" }, body.substr (0, 2000)) },
        { "two lengths, the larger first",
          HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: 2000", "Content-Type: application/octet-stream", "Content-Length: 1000" }, body.substr (0, 2000)) },
        { "two lengths in one header",
          HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: 1000, 2000" }, body.substr (0, 2000)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = downloadOverOldInstaller (c.answer);
        EXPECT_EQ (result.status, DownloadStatus::Failed);
        // The status line was fine and only the body broke, so the message names 200 although the
        // download failed.
        EXPECT_EQ (result.errorMessage, "Download failed (HTTP 200)");
        EXPECT_EQ (oldInstaller().loadFileAsString(), "the old installer");
        // No partial or temporary file may stay beside the old target.
        EXPECT_EQ (listFolder(), juce::StringArray ("installer.bin"));
    }
}

TEST_F (HostileHostTest, WellFormedBodiesArriveWhateverTheHeaderOrder)
{
    struct Case
    {
        const char* label;
        std::string answer;
    };

    const auto body = makeBytes (300000);
    const auto lengthLine = "Content-Length: " + std::to_string (body.size());
    // The redirects have no body; the cases differ in where the Location header stands and whether
    // its address is relative.
    const auto redirect = [] (std::vector<std::string> headers) {
        return HostileHttpServer::makeAnswer ("HTTP/1.1 302 Found", headers, {});
    };

    // The target of all four redirects, so it has to be served before the first of them is
    // downloaded.
    hostile.on ("/file", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { lengthLine, "Content-Type: application/octet-stream" }, body));

    // 300000 is 493E0 in hexadecimal, so the second case sends the body as a single chunk. In
    // pieces of 7000 the first case needs 43 chunks, the last one shorter. A length that is
    // repeated with the same value is accepted, unlike the differing lengths of the test above.
    const std::vector<Case> cases {
        { "chunked", chunkedHead + HostileHttpServer::chunked (body, 7000) },
        { "chunked in one chunk, size in upper case with an extension",
          chunkedHead + "493E0;name=value\r\n" + body + "\r\n0\r\n\r\n" },
        { "length first", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { lengthLine, "Connection: close" }, body) },
        { "the same length twice", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { lengthLine, "Content-Type: application/octet-stream", lengthLine }, body) },
        { "location first", redirect ({ "Location: /file", "Content-Length: 0", "Connection: close" }) },
        { "location in the middle", redirect ({ "Content-Length: 0", "Location: /file", "Connection: close" }) },
        { "location last", redirect ({ "Content-Length: 0", "Connection: close", "Location: /file" }) },
        { "location alone", redirect ({ "Location: " + hostile.getBaseUrl() + "/file" }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto result = downloadOverOldInstaller (c.answer);
        EXPECT_EQ (result.status, DownloadStatus::Succeeded);
        // For the redirects this is the status of the final answer, not the 302 before it.
        EXPECT_EQ (result.httpStatus, 200);
        EXPECT_EQ (readFile (oldInstaller()), body);
        EXPECT_EQ (listFolder(), juce::StringArray ("installer.bin"));
    }
}

TEST_F (HostileHostTest, ALargeBodyReadInSmallPiecesArrivesWhole)
{
    // The host sends far faster than the reader takes: the stream holds back what does not fit
    // its buffer and hands every byte over in order.
    const auto body = makeBytes (12 * 1024 * 1024 + 4321);
    hostile.on ("/length", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: " + std::to_string (body.size()) }, body));
    // The body has 12587233 bytes, which makes 41 chunks of 300000 and a last one of 287233.
    hostile.on ("/chunked", chunkedHead + HostileHttpServer::chunked (body, 300000));

    // The body is no multiple of 4000 either: 3146 full pieces leave 3233 bytes over.
    manager->setChunkSize (4000);
    ASSERT_TRUE (folder.createDirectory());

    for (const auto* path : { "/length", "/chunked" })
    {
        SCOPED_TRACE (path);
        const auto target = folder.getChildFile ("large.bin");
        const auto result = downloadFile (path, target);
        EXPECT_EQ (result.status, DownloadStatus::Succeeded);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts of 12 MB on a
        // mismatch.
        EXPECT_TRUE (readFile (target) == body);

        // Skipping forward takes the same way through the stream's buffer.
        juce::WebInputStream stream (hostileUrl (path), false);
        // This stream is opened directly, without the manager, and makes a second request for the
        // same path.
        ASSERT_TRUE (stream.connect (nullptr));
        std::string piece (1000, '\0');
        ASSERT_EQ (stream.read (piece.data(), 1000), 1000);
        EXPECT_TRUE (piece == body.substr (0, 1000));
        // 1000 bytes have been read by now, so everything up to 5242897 has to be taken off the
        // connection and dropped. The 1000 bytes compared next must start exactly there, and the
        // position ends at 5243897.
        ASSERT_TRUE (stream.setPosition (5 * 1024 * 1024 + 17));
        ASSERT_EQ (stream.read (piece.data(), 1000), 1000);
        EXPECT_TRUE (piece == body.substr (5 * 1024 * 1024 + 17, 1000));
        EXPECT_EQ (stream.getPosition(), 5 * 1024 * 1024 + 1017);
    }
}

TEST_F (HostileHostTest, EveryHeaderOfAnAnswerIsRead)
{
    const auto encoded = gzipOf (std::string (5000, 'a'));
    // The length counts the compressed bytes on the wire, not the 5000 they inflate to.
    const auto lengthLine = "Content-Length: " + std::to_string (encoded.size());

    // Content-Encoding stands first, in the middle and last. If it were missed in one of these
    // places, the data would come back still compressed.
    for (const auto& headers : { std::vector<std::string> { "Content-Encoding: gzip", "X-Extra: 1", lengthLine },
                                 std::vector<std::string> { "X-Extra: 1", "Content-Encoding: gzip", lengthLine },
                                 std::vector<std::string> { lengthLine, "X-Extra: 1", "Content-Encoding: gzip" } })
    {
        SCOPED_TRACE (headers[0]);
        hostile.on ("/gz", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", headers, encoded));

        const auto result = downloadMemory ("/gz", download::DownloadManager::defaultMemoryLimitBytes);
        ASSERT_EQ (result.status, DownloadStatus::Succeeded);
        ASSERT_NE (result.data, nullptr);
        EXPECT_EQ (asString (*result.data), std::string (5000, 'a'));
        EXPECT_EQ (result.responseHeaders["X-Extra"], "1");
        // The header is still reported although the data has already been inflated.
        EXPECT_EQ (result.responseHeaders["Content-Encoding"], "gzip");
    }
}

TEST_F (HostileHostTest, AMemoryJobHoldsNoMoreThanItsLimit)
{
    // 1048576 bytes. One body has exactly this size and must pass; another has one byte more and
    // must not.
    constexpr long long limit = 1 << 20;
    const std::string fits (limit, 'x');
    const std::string tooLarge (limit + 1, 'x');

    const auto gzipAnswer = [] (const std::string& encoded) {
        return HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Encoding: gzip", "Content-Length: " + std::to_string (encoded.size()) }, encoded);
    };

    hostile.on ("/fits.gz", gzipAnswer (gzipOf (fits)));
    // 64 MB of zeros compress to far less than the limit, so the Content-Length gives no warning
    // and the inflated bytes have to be counted.
    hostile.on ("/bomb.gz", gzipAnswer (gzipOf (std::string (64 * limit, '\0'))));
    hostile.on ("/barely.gz", gzipAnswer (gzipOf (tooLarge)));
    hostile.on ("/fits", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: " + std::to_string (fits.size()) }, fits));
    hostile.on ("/large", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Length: " + std::to_string (tooLarge.size()) }, tooLarge));
    // A chunked answer announces no total length, so the excess only shows while the body is being
    // read.
    hostile.on ("/large-chunked", chunkedHead + HostileHttpServer::chunked (tooLarge, 65536));

    for (const auto* path : { "/fits.gz", "/fits" })
    {
        SCOPED_TRACE (path);
        const auto result = downloadMemory (path, limit);
        ASSERT_EQ (result.status, DownloadStatus::Succeeded);
        ASSERT_NE (result.data, nullptr);
        EXPECT_EQ (result.data->getSize(), fits.size());
    }

    for (const auto* path : { "/bomb.gz", "/barely.gz", "/large", "/large-chunked" })
    {
        SCOPED_TRACE (path);
        const auto result = downloadMemory (path, limit);
        EXPECT_EQ (result.status, DownloadStatus::Failed);
        // What had been read up to the limit is not handed over as a partial result.
        EXPECT_EQ (result.data, nullptr);
        EXPECT_EQ (result.errorMessage, download::DownloadManager::tooLargeMessage);
    }
}

TEST_F (HostileHostTest, TheDefaultMemoryLimitStopsAGzipBomb)
{
    // Just 4096 bytes above the default, so a limit that was noticeably higher would let the
    // download succeed.
    const auto inflated = static_cast<std::size_t> (download::DownloadManager::defaultMemoryLimitBytes) + 4096;
    // Level 1 compresses faster than the default of 9, and zeros shrink well even so.
    const auto encoded = gzipOf (std::string (inflated, '\0'), 1);
    hostile.on ("/bomb.gz", HostileHttpServer::makeAnswer ("HTTP/1.1 200 OK", { "Content-Encoding: gzip", "Content-Length: " + std::to_string (encoded.size()) }, encoded));

    CallbackLog log;
    // No limit is passed, so the manager's default applies.
    manager->downloadToMemory (hostileUrl ("/bomb.gz"), log.completion(), {}, 1, {});
    // The lines below read the first completion, so the test must stop here if none arrived.
    ASSERT_TRUE (log.waitForCompletions (1));
    EXPECT_EQ (log.completions[0].status, DownloadStatus::Failed);
    EXPECT_EQ (log.completions[0].data, nullptr);
    EXPECT_EQ (log.completions[0].errorMessage, download::DownloadManager::tooLargeMessage);
}
} // namespace
} // namespace dorvane::test
