#pragma once

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <string>

namespace zq::Utils
{
/** The machine's native processor: 0 x64 (or Itanium), 1 x86, 2 32-bit ARM, 3 ARM64, -1 unknown. */
[[nodiscard]] int getNativeMachine();

/** Marks an existing file (not a folder) as hidden where the system has such a mark; else nothing. */
void hideFile (const juce::File& file);

/** Replaces every occurrence of what by with, never re-scanning a replacement; an empty what changes nothing. */
void replaceAll (std::string& text, const std::string& what, const std::string& with);

/** Seconds since 1970. */
[[nodiscard]] juce::int64 currentTimeSeconds();

/** Sleeps that many milliseconds; 0 or less returns at once. */
void sleepMilliseconds (int milliseconds);

/** What writeArchiveWithProgress reports. */
class ArchiveProgressListener
{
public:
    virtual ~ArchiveProgressListener() = default;

    /** The fraction written so far (0 to 1). */
    virtual void archiveProgress (const juce::File& target, double fraction) = 0;

    /** The archive is written (or failed). */
    virtual void archiveFinished (const juce::File& target, bool success) = 0;
};

/**
    Writes the archive to the target (replacing what is there) on a worker thread, reporting the
    progress every 250 ms on the calling thread, which it blocks until the archive is written.
*/
void writeArchiveWithProgress (std::shared_ptr<juce::ZipFile::Builder> builder,
                               const juce::File& target,
                               ArchiveProgressListener& listener);

/** The components over which the caret is never shown; empty unless a caller fills it. */
[[nodiscard]] std::set<juce::Component*>& getCaretHiddenComponents();
} // namespace zq::Utils
