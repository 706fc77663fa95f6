/*
 * Takes one queued sound bank from slug and folder to a result code, blocking the calling thread
 * until its downloads end. Data flows from the JSON document to the archive it names, through
 * extraction and on to the single samples, with each stage reporting into its own share of the 0
 * to 1 progress range. The running batch is kept by slug in a map under the mutex, so that a
 * shutdown on another thread can cancel it. Once the started broadcast is out, each way out of the
 * job sends a finished one.
 */
#include "SoundbankDownloadCoordinator.h"

#include "SoundbankPaths.h"

#include <zq/features/download/DownloadBatch.h>
#include <zq/features/download/DownloadManager.h>
#include <zq/utils/JsonText.h>

#include <chrono>
#include <thread>

namespace zq::VQAPI
{
namespace
{
using Features::Download::DownloadPriority;
using Features::Download::DownloadStatus;

/** Reads and parses a sound bank's document; void when it is missing, unreadable, empty, no JSON or has no slug. */
juce::var readDocument (const juce::File& document)
{
    if (! document.existsAsFile())
        return {};

    juce::FileInputStream in (document);

    if (! in.openedOk())
        return {};

    const auto text = in.readEntireStreamAsString();

    if (text.isEmpty())
        return {};

    return SoundbankInventory::soundbankOrVoid (zq::Utils::JsonText::parse (text));
}

// A zero-byte file counts as no data, so a download that left an empty file is treated as failed.
bool holdsData (const juce::File& file)
{
    return file.getFullPathName().isNotEmpty() && file.existsAsFile() && file.getSize() >= 1;
}

void sleepUntilNextSample()
{
    // The steady clock keeps the pause at 100 ms even when the system time is changed, which caps
    // the reports at about ten a second.
    std::this_thread::sleep_until (std::chrono::steady_clock::now() + std::chrono::milliseconds (100));
}
} // namespace

//==============================================================================
int SoundbankDownloadCoordinator::runArchiveJob (const juce::String& slug, const juce::File& folder)
{
    // The folder must end in the slug because writeDeprecatedSoundbankJson builds the same folder
    // again from the parent and the slug.
    if (! SoundbankPaths::isSafeSegment (slug) || folder.getFileName() != slug)
        return Missing;

    const auto document = folder.getChildFile (slug + ".json");

    // The file is looked for again after each attempt to get it: first an inventory download, then
    // the JSON object the inventory keeps for a deprecated slug. Without the wait, GetInventory
    // could still give the older inventory.
    if (! document.existsAsFile())
    {
        const auto root = folder.getParentDirectory();
        StartInventoryDownload (root);
        WaitForInventoryDownload();

        if (! document.existsAsFile())
        {
            const auto current = GetInventory (root);

            if (current->deprecatedSoundbanks.count (slug.toStdString()) > 0)
                writeDeprecatedSoundbankJson (root, slug);
        }

        if (! document.existsAsFile())
            return Missing;
    }

    const auto soundbank = readDocument (document);

    if (soundbank.isVoid())
        return Missing;

    // Returns above this point send no finished broadcast, so a start and a finish stay paired.
    notifyWithPriority (SoundbankDownloadHint::SoundbankStarted, makeNotificationData (slug, {}, 0.0f, 0));

    const auto archive = soundbank.getProperty ("archive", {});

    if (archive.isVoid())
        return notifyFinished (slug, runSamples (slug, folder, document, 0.0f, 1.0f));

    // wav wins when both are present, and the choice also decides how the job ends: a wav archive
    // completes it, while an m4a one is followed by the samples.
    const auto isWav = archive.hasProperty ("wav");
    const auto address = archive.getProperty (isWav ? "wav" : "m4a", {}).toString();

    if (address.isEmpty())
        return notifyFinished (slug, Missing);

    const juce::URL url (address);
    const auto target = SoundbankPaths::childInside (folder, url.getFileName());

    // An address without a plain file name gives no place to put the archive.
    if (target == juce::File())
        return notifyFinished (slug, Missing);

    // A leftover from an earlier run must not be taken for the result of this download.
    target.deleteFile();
    folder.createDirectory();

    auto batch = downloadManager->createBatch ("soundbank-archive-" + slug, 1, DownloadPriority::Normal);
    setBatch (slug, batch);
    auto operation = batch->downloadToFileInBatch (url, target, {}, {}, false, true, {});
    // Blocks until the operation has finished, so the result read below is final. The archive
    // fills the lower half of the range: an operation at 0.6 is reported as 0.3.
    trackOperationProgress (slug, *operation, target.getFullPathName(), 0.0f, 0.5f);
    removeBatch (slug);

    const auto result = operation->getResult();

    if (result.status == DownloadStatus::Cancelled)
        return notifyFinished (slug, DownloadCancelled);

    if (result.status == DownloadStatus::Failed || ! holdsData (result.file))
    {
        target.deleteFile();
        return notifyFinished (slug, Missing);
    }

    // The old document makes room for the one in the archive, which the samples step then reads.
    // If it cannot be moved it is deleted, and there is nothing to restore later.
    const auto setAside = folder.getChildFile (slug + ".json.pre-extract");

    if (document.existsAsFile())
    {
        setAside.deleteFile();

        if (! document.moveFileTo (setAside))
            document.deleteFile();
    }

    // Puts the old document back only when extraction left none, so a new one is not replaced.
    const auto restoreDocument = [&] {
        if (setAside.existsAsFile() && ! document.exists())
            setAside.moveFileTo (document);
    };

    auto code = Complete;

    if (! target.existsAsFile())
    {
        code = Missing;
        restoreDocument();
    }
    else if (SoundbankArchiveExtractor::extract (target, folder, maxExtractedBytes.load()).failed())
    {
        code = ExtractionFailed;
        restoreDocument();
    }
    else
    {
        setAside.deleteFile();
    }

    // The archive is only a means to the extracted files and goes whether or not extraction
    // worked.
    target.deleteFile();

    if (code != Complete)
        return notifyFinished (slug, code);

    notifyProgress (slug, {}, 0.5f);

    if (isWav)
    {
        notifyProgress (slug, {}, 1.0f);
        return notifyFinished (slug, Complete);
    }

    return notifyFinished (slug, runSamples (slug, folder, document, 0.5f, 0.5f));
}

// Reads the document afresh, since extraction may have replaced it, and maps the files' progress
// to offset + progress * scale. It returns its code without a finished broadcast, which is left to
// the caller.
int SoundbankDownloadCoordinator::runSamples (const juce::String& slug, const juce::File& folder, const juce::File& document, float offset, float scale)
{
    const auto soundbank = readDocument (document);

    if (soundbank.isVoid())
        return Missing;

    const auto samples = soundbank.getProperty ("samples", {});

    // No "samples" property means there is nothing to fetch, which is success; one that is present
    // but empty or not a list is Missing.
    if (samples.isVoid())
        return Complete;

    const auto* elements = samples.getArray();

    if (elements == nullptr || elements->isEmpty())
        return Missing;

    folder.createDirectory();
    std::vector<FileDownload> downloads;

    for (const auto& element : *elements)
    {
        const auto fileName = element.getProperty ("fileName", {}).toString();
        const auto urls = element.getProperty ("urls", {});

        if (fileName.isEmpty() || urls.isVoid())
            continue;

        const auto address = urls.getProperty ("wav", {}).toString();
        // The suffix is added before the check, so it counts towards the 255-byte limit and leaves
        // 251 bytes for the name itself.
        const auto file = SoundbankPaths::childInside (folder, fileName + ".wav");

        // A file name that is no plain name is skipped like one without an address.
        if (address.isEmpty() || file == juce::File())
            continue;

        downloads.push_back ({ juce::URL (address), file });
    }

    if (downloads.empty())
        return Complete;

    auto batch = downloadManager->createBatch ("soundbank-samples-" + slug, 4, DownloadPriority::Normal);
    setBatch (slug, batch);

    std::vector<std::shared_ptr<DownloadOperation>> operations;

    // All downloads are added before tracking starts, because trackBatchProgress returns as soon
    // as it sees no remaining ones.
    for (const auto& download : downloads)
        operations.push_back (batch->downloadToFileInBatch (download.url, download.file, {}, {}, true, false, {}));

    trackBatchProgress (slug, *batch, offset, scale);
    removeBatch (slug);

    // A failure is only remembered here, so that a cancelled operation later in the list still
    // decides the code. One failed file makes the whole result Missing, but the files that arrived
    // stay on disk.
    auto failed = false;

    for (const auto& operation : operations)
    {
        const auto result = operation->getResult();

        if (result.status == DownloadStatus::Cancelled)
            return DownloadCancelled;

        if (result.status == DownloadStatus::Failed || ! holdsData (result.file))
            failed = true;
    }

    if (failed)
        return Missing;

    notifyProgress (slug, {}, 1.0f);
    return Complete;
}

//==============================================================================
juce::File SoundbankDownloadCoordinator::writeDeprecatedSoundbankJson (const juce::File& root, const juce::String& slug)
{
    const auto soundbankFolder = SoundbankPaths::childInside (root, slug);

    if (soundbankFolder == juce::File())
        return {};

    const auto document = soundbankFolder.getChildFile (slug + ".json");

    // An existing document is returned as it is and not overwritten with the inventory's entry.
    if (soundbankFolder.isDirectory() && document.existsAsFile())
        return document;

    const auto current = GetInventory (root);
    const auto found = current->deprecatedSoundbanks.find (slug.toStdString());

    if (found == current->deprecatedSoundbanks.end())
        return {};

    soundbankFolder.createDirectory();
    juce::FileOutputStream out (document, 32768);

    if (out.failedToOpen())
        return {};

    // The stream opens an existing file at its end, so it is rewound and cut to avoid appending to
    // old content.
    out.setPosition (0);
    out.truncate();
    out.writeString (juce::JSON::toString (found->second, false, 15));
    return document;
}

void SoundbankDownloadCoordinator::setBatch (const juce::String& slug, std::shared_ptr<DownloadBatch> batch)
{
    bool cancel;

    {
        // Storing the batch and reading the flag under one lock leaves no gap between them. The
        // cancelling waits until the lock is released, so it does not run while the mutex is held.
        const std::scoped_lock scope (mutex);
        batches[slug] = batch;
        cancel = stopping;
    }

    // A batch made after the destructor cancelled the others is cancelled at once.
    if (cancel)
        batch->cancelAll();
}

void SoundbankDownloadCoordinator::removeBatch (const juce::String& slug)
{
    const std::scoped_lock scope (mutex);
    batches.erase (slug);
}

void SoundbankDownloadCoordinator::trackOperationProgress (const juce::String& slug, DownloadOperation& operation, const juce::String& file, float offset, float scale)
{
    while (! operation.isFinished())
    {
        notifyProgress (slug, file, offset + operation.getProgress() * scale);
        sleepUntilNextSample();
    }

    // The operation may finish during the sleep, so its last progress is sent once more after the
    // loop.
    notifyProgress (slug, file, offset + operation.getProgress() * scale);
}

void SoundbankDownloadCoordinator::trackBatchProgress (const juce::String& slug, DownloadBatch& batch, float offset, float scale)
{
    for (;;)
    {
        // The count is read before the progress, so when it is zero the value sent last is that of
        // the finished batch. With offset 0.5 and scale 0.5, a batch at 0.5 gives 0.75.
        const auto remaining = batch.getRemainingCount();
        const auto value = offset + batch.getProgress() * scale;
        notifyProgress (slug, {}, value);

        if (remaining <= 0)
            return;

        sleepUntilNextSample();
    }
}

//==============================================================================
SoundbankDownloadNotificationData SoundbankDownloadCoordinator::makeNotificationData (const juce::String& slug, const juce::String& file, float progress, int result)
{
    return { slug, file, juce::jlimit (0.0f, 1.0f, progress), result };
}

void SoundbankDownloadCoordinator::notifyProgress (const juce::String& slug, const juce::String& file, float progress)
{
    notifyWithPriority (SoundbankDownloadHint::SoundbankProgress, makeNotificationData (slug, file, progress, 0));
}

// Passes the code through so that callers can notify and return in one statement. Any code but
// Complete sets the progress back to 0, even after the archive had reached 0.5.
int SoundbankDownloadCoordinator::notifyFinished (const juce::String& slug, int code)
{
    notifyWithPriority (SoundbankDownloadHint::SoundbankFinished, makeNotificationData (slug, {}, code == Complete ? 1.0f : 0.0f, code));
    return code;
}
} // namespace zq::VQAPI
