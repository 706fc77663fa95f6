/*
 * Unpacks a zip archive in one loop that filters each entry by name and path and has writeEntry
 * stream the accepted files to disk. One byte budget is passed by reference from file to file, so
 * the bound covers the archive as a whole. An entry that is filtered out is skipped and the loop
 * goes on, whereas a failed read or write ends it and leaves the files already moved into place.
 */
#include "SoundbankArchiveExtractor.h"

namespace zq::VQAPI
{
namespace
{
/** True when a folder between the root (excluded) and the file's folder is a symbolic link. */
bool leadsThroughLink (const juce::File& root, const juce::File& folder)
{
    // For root/a/b this tests b, then a, and stops at root. A file directly in the root needs no
    // turn at all.
    for (auto part = folder; part != root && part.isAChildOf (root); part = part.getParentDirectory())
        if (part.isSymbolicLink())
            return true;

    return false;
}

juce::Result writeEntry (juce::ZipFile& zip, int index, const juce::File& target, juce::int64& budget)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return juce::Result::fail ("The archive's entry cannot be read: " + target.getFileName());

    if (target.isDirectory())
        return juce::Result::fail ("A folder stands where the archive has a file: " + target.getFullPathName());

    if (! target.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder cannot be created: " + target.getParentDirectory().getFullPathName());

    // Written beside the target and moved over it once complete; deleted when abandoned.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        // The inner block closes this stream before the move below, because Windows does not let a
        // file be replaced by one that is still open.
        juce::FileOutputStream out (temporary.getFile());

        if (out.failedToOpen())
            return juce::Result::fail ("The file cannot be written: " + target.getFullPathName());

        juce::HeapBlock<char> buffer (65536);

        for (;;)
        {
            const auto read = in->read (buffer.get(), 65536);

            if (read <= 0)
                break;

            // This counts the bytes really unpacked, not the size the archive states. With a
            // budget of 100000, a first block of 65536 leaves 34464, and a second full block fails
            // before it is written.
            if (read > budget)
                return juce::Result::fail ("The archive holds more than it may bring");

            budget -= read;

            if (! out.write (buffer.get(), static_cast<size_t> (read)))
                return juce::Result::fail ("The file cannot be written: " + target.getFullPathName());
        }

        out.flush();

        // The stream buffers its writes, so a full disk may show only after the flush.
        if (out.getStatus().failed())
            return juce::Result::fail ("The file cannot be written: " + target.getFullPathName());
    }

    // A link left at the target's name would be followed by the move: remove the link itself.
    if (target.isSymbolicLink())
        target.deleteFile();

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("The file cannot be moved into place: " + target.getFullPathName());

    return juce::Result::ok();
}
} // namespace

bool SoundbankArchiveExtractor::isPlainEntryName (const juce::String& name)
{
    // Backslashes count as separators on every platform, so a\..\b is refused just like a/../b.
    const auto path = name.replaceCharacter ('\\', '/');

    if (path.startsWithChar ('/') || path.startsWithChar ('~') || (path.length() > 1 && path[1] == ':'))
        return false;

    // Whole segments are compared: a/../b is refused, while a..b/c is an ordinary name and passes.
    for (const auto& segment : juce::StringArray::fromTokens (path, "/", ""))
        if (segment == "..")
            return false;

    return true;
}

juce::Result SoundbankArchiveExtractor::extract (const juce::File& archive, const juce::File& folder, juce::int64 maxExtractedBytes)
{
    // The zip object takes ownership of the input source and deletes it.
    juce::ZipFile zip (new juce::FileInputSource (archive));

    // A file that is no readable zip also shows up as one without entries and ends here.
    if (zip.getNumEntries() == 0)
        return juce::Result::fail ("The archive holds no entries");

    auto budget = maxExtractedBytes;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        const auto name = entry->filename.replaceCharacter ('\\', '/');

        if (name.isEmpty() || entry->isSymbolicLink || ! isPlainEntryName (name))
            continue;

        const auto target = folder.getChildFile (name);

        // The archive itself is read entry by entry: an entry of its name would overwrite it.
        if (! target.isAChildOf (folder) || target == archive || leadsThroughLink (folder, target.getParentDirectory()))
            continue;

        if (name.endsWithChar ('/'))
        {
            // The check above covers only the parent folders, so a folder entry whose own place is
            // taken by a link needs this test. Files listed beneath it are then dropped by
            // leadsThroughLink.
            if (target.isSymbolicLink())
                continue;

            if (const auto made = target.createDirectory(); made.failed())
                return made;

            continue;
        }

        if (const auto written = writeEntry (zip, i, target, budget); written.failed())
            return written;
    }

    return juce::Result::ok();
}
} // namespace zq::VQAPI
