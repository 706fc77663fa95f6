#pragma once

#include <juce_core/juce_core.h>

namespace zq::Utils
{
/**
    A file written in place of another: it is deleted when this object goes, on every way out,
    unless it was committed, that is moved into the place of the file it stands for.

    The caller names the file (beside its target, so that the move is a rename within one file
    system, and in a form that lets a leftover of a crash be recognised); nothing is created
    here. Unlike the framework's TemporaryFile the name is not made up, and the move into place
    is one rename that never removes the target first.
*/
class ScopedTemporaryFile
{
public:
    /** Takes charge of the file at this path; nothing is created or deleted yet. */
    explicit ScopedTemporaryFile (juce::File fileToUse);

    /** Deletes the file unless it was committed. */
    ~ScopedTemporaryFile();

    /** The file to write. */
    const juce::File& getFile() const noexcept { return file; }

    /**
        Renames the file over the target in one step (the target is replaced, never first
        removed). True when the file took the target's place; it is then no longer deleted.
        False when the rename is refused or the file was committed already. The folder is not synced: callers that need the rename to last sync it.
    */
    [[nodiscard]] bool commitTo (const juce::File& target);

    /** Records that the caller moved the file into place itself, so it is no longer deleted. */
    void markCommitted() noexcept { committed = true; }

    /** True once the file was committed. */
    bool isCommitted() const noexcept { return committed; }

private:
    const juce::File file;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedTemporaryFile)
};
} // namespace zq::Utils
