/*
 * Checks names by their characters and length first and then by the path they resolve to,
 * returning an empty file on refusal.
 */
#include "SoundbankPaths.h"

namespace zq::VQAPI
{
bool SoundbankPaths::isSafeSegment (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~'))
        return false;

    // The limit is in UTF-8 bytes, so an accented letter can count as two.
    if (name.getNumBytesAsUTF8() > 255)
        return false;

    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;

        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':')
            return false;
    }

    return true;
}

juce::File SoundbankPaths::childInside (const juce::File& folder, const juce::String& name)
{
    if (folder.getFullPathName().isEmpty() || ! isSafeSegment (name))
        return {};

    const auto child = folder.getChildFile (name);

    // Compares the resolved path too, so the result is a direct child.
    if (child.getParentDirectory() != folder || ! child.isAChildOf (folder))
        return {};

    return child;
}
} // namespace zq::VQAPI
