#include "DownloadFileName.h"

namespace zq::Features::Update
{
std::optional<juce::String> DownloadFileName::fromUrl (const juce::URL& address)
{
    // The path without query or fragment; getSubPath keeps percent escapes as they were sent.
    const auto path = address.getSubPath (false);
    const auto lastSegment = path.upToFirstOccurrenceOf ("#", false, false).fromLastOccurrenceOf ("/", false, false);

    // A decoded NUL would end the name early ("x%00.exe" would become "x"): it is refused with
    // the other control characters before the name is decoded.
    if (lastSegment.containsIgnoreCase ("%00"))
        return std::nullopt;

    const auto name = juce::URL::removeEscapeChars (lastSegment.replace ("+", "%2B"));

    if (! isAcceptable (name))
        return std::nullopt;

    return name;
}

bool DownloadFileName::isAcceptable (const juce::String& name)
{
    // Escapes can decode to bytes that are no UTF-8 ("x%A9.exe"); the framework's strings
    // trust their UTF-8, so such a name is refused before its characters are looked at.
    if (! juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), static_cast<int> (name.getNumBytesAsUTF8())))
        return false;

    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~') || name.startsWithChar ('.'))
        return false;

    if (name.containsChar ('/') || name.containsChar ('\\'))
        return false;

    for (auto character : name)
        if (character < 0x20 || character == 0x7f || (character >= 0x80 && character < 0xa0))
            return false;

    return name.getNumBytesAsUTF8() <= 255;
}

juce::File DownloadFileName::getDestination (const juce::File& folder, const juce::URL& address)
{
    if (folder == juce::File())
        return {};

    const auto name = fromUrl (address);

    if (! name.has_value())
        return {};

    const auto file = folder.getChildFile (*name);

    // Belt and braces: the result must be a direct child of the folder.
    if (file.getParentDirectory() != folder)
        return {};

    return file;
}
} // namespace zq::Features::Update
