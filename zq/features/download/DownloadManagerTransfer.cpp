// One attempt of a download job: the request (with the engine's own redirect rules), the
// reading loop, the temporary file and its move into place, or the body in memory.

#include "DownloadAddressPolicy.h"
#include "DownloadManager.h"
#include "TemporaryDownloadFiles.h"

#include <platform/FileReplacement.h>
#include <platform/FileWriteBack.h>
#include <zq/utils/ScopedTemporaryFile.h>

#include <limits>

namespace zq::Features::Download
{
struct DownloadManager::Response
{
    std::shared_ptr<juce::WebInputStream> stream;
    int status = 0;
};

/** What reading one body into its output came to, and the progress reports made on the way. */
struct DownloadManager::BodyRead
{
    long long received = 0;
    long long length = 0; ///< the announced length, or missingLength
    bool complete = false; ///< the whole body arrived with status 200
    bool writeFailed = false; ///< the output refused bytes
    bool interrupted = false; ///< cancelled or stopping while reading; nothing reported
    bool tooLarge = false; ///< the body would hold more than its limit
    unsigned int lastReportTime = 0;
    long long lastReportedBytes = 0;
};

namespace
{
/** Clears the operation's cancel callback on every way out of a transfer. */
struct CancelCallbackReset
{
    explicit CancelCallbackReset (DownloadOperation& op) noexcept :
        operation (op)
    {}
    ~CancelCallbackReset() { operation.setCancelCallback ({}); }
    DownloadOperation& operation;

    CancelCallbackReset (const CancelCallbackReset&) = delete;
    CancelCallbackReset& operator= (const CancelCallbackReset&) = delete;
};

bool isRedirectStatus (int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

/**
    True when the answer announces its length more than once with different values ("10, 20",
    or two Content-Length lines, which the framework joins with a comma): which of them frames
    the body is anyone's guess, so the answer is not used.
*/
bool hasConflictingLengths (const juce::StringPairArray& headers)
{
    const auto announced = headers["Content-Length"];

    if (! announced.containsChar (','))
        return false;

    auto values = juce::StringArray::fromTokens (announced, ",", {});
    values.trim();

    for (const auto& value : values)
        if (value != values[0] || value.isEmpty() || ! value.containsOnly ("0123456789"))
            return true;

    return false;
}

/**
    Decodes a gzip body into the block, failing when the decoded bytes would exceed the limit.
    A decoder that stops early leaves what it decoded.
*/
bool inflateWithin (const juce::MemoryBlock& encoded, juce::MemoryBlock& decoded, long long limit)
{
    juce::MemoryInputStream source (encoded, false);
    juce::GZIPDecompressorInputStream decoder (&source, false, juce::GZIPDecompressorInputStream::gzipFormat);
    juce::MemoryOutputStream out (decoded, false);
    juce::HeapBlock<char> piece (10240);

    for (;;)
    {
        const auto n = decoder.read (piece.get(), 10240);

        if (n <= 0)
            return true;

        if (static_cast<long long> (out.getDataSize()) + n > limit)
            return false;

        out.write (piece.get(), static_cast<size_t> (n));
    }
}

constexpr auto missingLength = std::numeric_limits<long long>::max();
} // namespace

std::unique_ptr<DownloadManager::Response> DownloadManager::openResponse (DownloadJob& job, int& httpStatus, juce::StringPairArray& responseHeaders)
{
    auto& operation = *job.operation;
    auto url = job.url;

    if (! DownloadAddressPolicy::isFetchable (url.toString (true)))
        return nullptr;

    // Redirects are followed here rather than by the framework, whose transport would also
    // follow one from https to http.
    for (int hop = 0; hop <= DownloadAddressPolicy::maxRedirects; ++hop)
    {
        if (operation.isCancelled() || stopping.load())
            return nullptr;

        const auto usePost = url.getPostData().isNotEmpty();
        auto stream = std::make_shared<juce::WebInputStream> (url, usePost);

        operation.setCancelCallback ([weak = std::weak_ptr<juce::WebInputStream> (stream)] {
            if (auto open = weak.lock())
                open->cancel();
        });

        stream->withConnectionTimeout (connectionTimeoutMs.load());
        stream->withNumRedirectsToFollow (0);

        if (! stream->connect (nullptr))
            return nullptr;

        const auto status = stream->getStatusCode();
        httpStatus = status;
        responseHeaders.clear();
        responseHeaders.addArray (stream->getResponseHeaders());

        if (isRedirectStatus (status) && responseHeaders.containsKey ("Location"))
        {
            const auto from = url.toString (true);
            const auto to = DownloadAddressPolicy::resolveLocation (from, responseHeaders["Location"]);

            if (! DownloadAddressPolicy::isRedirectAllowed (from, to))
                return nullptr;

            // 307 and 308 repeat the request as it was; the others continue with a GET.
            auto next = juce::URL (to);

            if (usePost && (status == 307 || status == 308))
                next = next.withPOSTData (url.getPostDataAsMemoryBlock());

            url = next;
            continue;
        }

        if (hasConflictingLengths (responseHeaders))
            return nullptr;

        auto response = std::make_unique<Response>();
        response->stream = std::move (stream);
        response->status = status;
        return response;
    }

    return nullptr;
}

void DownloadManager::removeStaleTemporaryFilesOnce (const juce::File& folder)
{
    const std::lock_guard lock (cleanedFoldersMutex);

    if (cleanedFolders.insert (folder.getFullPathName()).second)
        TemporaryDownloadFiles::removeStaleFiles (folder);
}

DownloadManager::BodyRead DownloadManager::readBody (DownloadJob& job,
                                                     const Response& response,
                                                     juce::OutputStream& output,
                                                     long long limit,
                                                     const std::function<void (long long written)>& afterWrite)
{
    auto& operation = *job.operation;
    auto& stream = *response.stream;

    BodyRead read;
    read.lastReportTime = juce::Time::getMillisecondCounter();

    const auto announced = stream.getTotalLength();
    const auto lengthKnown = announced >= 0;
    read.length = lengthKnown ? static_cast<long long> (announced) : missingLength;

    if (lengthKnown && read.length > limit)
    {
        read.tooLarge = true;
        return read;
    }

    if (stream.isExhausted())
        return read;

    juce::HeapBlock<char> buffer (maxChunkSize);

    while (read.received < read.length)
    {
        if (operation.isCancelled() || stopping.load())
        {
            read.interrupted = true;
            return read;
        }

        const auto wanted = std::min ({ static_cast<long long> (std::max (1, chunkSize.load())),
                                        static_cast<long long> (maxChunkSize),
                                        read.length - read.received });
        const auto n = stream.read (buffer.get(), static_cast<int> (wanted));

        if (paused.load())
        {
            read.complete = false;
            break;
        }

        if (n > 0)
        {
            if (read.received + n > limit)
            {
                read.complete = false;
                read.tooLarge = true;
                break;
            }

            if (! output.write (buffer.get(), static_cast<size_t> (n)))
            {
                read.complete = false;
                read.writeFailed = true;
                break;
            }

            read.received += n;

            if (afterWrite)
                afterWrite (read.received);

            const auto ended = stream.isExhausted();

            // With an announced length only exactly that many bytes make the body whole: a
            // connection that closes early also "ends" the stream. Without one, only a transfer
            // that the transport finished cleanly does: a dropped connection or a broken chunk
            // ends the stream too, but as an error.
            read.complete = (lengthKnown ? read.received == read.length : ended && ! stream.isError()) && response.status == 200;
            operation.setProgress (lengthKnown && read.length > 0 ? static_cast<float> (static_cast<double> (read.received) / static_cast<double> (read.length))
                                                                  : 0.0f);
            updateProgress (job, read.received, read.length, false, read.lastReportTime, read.lastReportedBytes);

            if (ended)
                break;
        }
        else if (n == 0 && stream.isExhausted() && ! lengthKnown)
        {
            read.complete = response.status == 200 && ! stream.isError();
            break;
        }
        else
        {
            read.complete = false;
            break;
        }
    }

    return read;
}

bool DownloadManager::tryDownloadToFile (DownloadJob& job, int& httpStatus, juce::StringPairArray& responseHeaders)
{
    auto& operation = *job.operation;
    job.failureMessage = {};

    const auto& tempFile = job.tempFile;
    const auto& target = job.targetFile;

    if (tempFile.getFullPathName().isEmpty() || target.getFullPathName().isEmpty())
        return false;

    if (tempFile.existsAsFile())
        tempFile.deleteFile();

    const auto folder = target.getParentDirectory();
    folder.createDirectory();
    removeStaleTemporaryFilesOnce (folder);

    const CancelCallbackReset resetCallback (operation);
    const auto response = openResponse (job, httpStatus, responseHeaders);

    if (response == nullptr || response->status != 200)
        return false;

    // From here on the temporary file goes on every way out but its move into place.
    zq::Utils::ScopedTemporaryFile partial (tempFile);
    auto output = std::make_unique<juce::FileOutputStream> (tempFile, 16384);

    if (output->failedToOpen())
        return false;

    // The write-back starts while the file is written, so the sync before its move into place
    // finds little left to write.
    platform::FileWriteBack writeBack (tempFile);
    auto body = readBody (job, *response, *output, missingLength, [&writeBack] (long long written) { writeBack.written (written); });

    if (body.interrupted)
        return false;

    const auto received = body.received;
    const auto complete = body.complete;
    const auto writeFailed = body.writeFailed;

    // The flush writes the buffer and syncs the file to disk; any failed write on the way
    // shows in the stream's status.
    if (! writeFailed)
        output->flush();

    const auto streamOk = output->getStatus().wasOk();
    output.reset();

    // A cancel that cut the last read short ends the attempt without a final report.
    if (operation.isCancelled() || stopping.load())
        return false;

    updateProgress (job, received, body.length, true, body.lastReportTime, body.lastReportedBytes);

    if (writeFailed || ! streamOk || (received > 0 && tempFile.getSize() != received))
    {
        job.failureMessage = writeFailedMessage;
        return false;
    }

    if (! complete || tempFile.getSize() <= 0)
        return false;

    const auto useExisting = [&job, &operation, &target] {
        if (job.skipIfExists && target.existsAsFile() && target.getSize() > 0)
        {
            job.usedExistingFile = true;
            operation.setProgress (1.0f);
            return true;
        }

        return false;
    };

    if (target.existsAsFile() && ! job.overwriteExisting)
        return useExisting();

    // The old target stays until the new file takes its place in the same rename. A folder
    // that cannot be synced afterwards loses nothing: the rename is done.
    if (partial.commitTo (target))
    {
        platform::syncFolder (folder);
        operation.setProgress (1.0f);
        return true;
    }

    if (useExisting())
        return true;

    job.failureMessage = moveFailedMessage;
    return false;
}

bool DownloadManager::tryDownloadToMemory (DownloadJob& job, juce::MemoryBlock& body, int& httpStatus, juce::StringPairArray& responseHeaders)
{
    auto& operation = *job.operation;
    job.failureMessage = {};
    body.reset();

    const CancelCallbackReset resetCallback (operation);
    const auto response = openResponse (job, httpStatus, responseHeaders);

    if (response == nullptr)
        return false;

    // Writes straight into the body block; released before the block is decoded.
    auto output = std::make_unique<juce::MemoryOutputStream> (body, false);

    auto read = readBody (job, *response, *output, job.memoryLimit, {});

    if (read.interrupted)
        return false;

    output.reset();

    if (read.tooLarge)
    {
        body.reset();
        job.failureMessage = tooLargeMessage;
    }

    if (operation.isCancelled() || stopping.load())
        return false;

    updateProgress (job, read.received, read.length, true, read.lastReportTime, read.lastReportedBytes);
    const auto complete = read.complete;

    if (complete && responseHeaders["Content-Encoding"] == "gzip")
    {
        const juce::MemoryBlock encoded (std::move (body));
        body.reset();

        if (! inflateWithin (encoded, body, job.memoryLimit))
        {
            body.reset();
            job.failureMessage = tooLargeMessage;
            return false;
        }
    }

    return complete;
}

void DownloadManager::updateProgress (DownloadJob& job, long long downloaded, long long total, bool force, unsigned int& lastReportTime, long long& lastReportedBytes)
{
    const auto now = juce::Time::getMillisecondCounter();

    if (! force && now < lastReportTime + static_cast<unsigned int> (progressIntervalMs.load()))
        return;

    const auto sinceLast = downloaded - lastReportedBytes;
    lastReportedBytes = downloaded;
    lastReportTime = now;

    if (! force && sinceLast == 0)
        return;

    if (job.onProgress)
        postProgress (job.onProgress, { downloaded, total == missingLength ? -1 : total });

    notifyJobProgress (job, downloaded, total);
}
} // namespace zq::Features::Download
