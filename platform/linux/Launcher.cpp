#include <platform/Launcher.h>

#include <platform/SpawnedProcess.h>

namespace platform
{
namespace
{
bool isAsciiLetter (juce::juce_wchar c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }
bool isHexDigit (juce::juce_wchar c) noexcept { return isAsciiDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved (juce::juce_wchar c) noexcept { return isAsciiLetter (c) || isAsciiDigit (c) || juce::String ("-._~").containsChar (c); }
bool isSubDelimiter (juce::juce_wchar c) noexcept { return juce::String ("!$&'()*+,;=").containsChar (c); }

// The characters RFC 3986 allows in a URI; everything else (spaces, controls, quotes, angle
// brackets, backslashes, non-ASCII) must arrive percent-encoded.
bool isUriCharacter (juce::juce_wchar c) noexcept
{
    return isUnreserved (c) || isSubDelimiter (c) || juce::String (":/?#[]@%").containsChar (c);
}

bool hasValidPercentEncodings (const juce::String& text)
{
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '%' && ! (i + 2 < text.length() && isHexDigit (text[i + 1]) && isHexDigit (text[i + 2])))
            return false;

    return true;
}

bool isValidHost (const juce::String& host)
{
    if (host.isEmpty())
        return false;

    if (host.startsWithChar ('['))
    {
        // An IP literal: hex digits, colons and dots (IPv6, possibly with an IPv4 tail).
        if (! host.endsWithChar (']') || host.length() < 4)
            return false;

        return host.substring (1, host.length() - 1).containsOnly ("0123456789abcdefABCDEF:.");
    }

    for (auto p = host.getCharPointer(); ! p.isEmpty(); ++p)
        if (! (isUnreserved (*p) || isSubDelimiter (*p) || *p == '%'))
            return false;

    return true;
}

bool isValidPort (const juce::String& port)
{
    if (port.isEmpty())
        return true;

    if (port.length() > 5 || ! port.containsOnly ("0123456789"))
        return false;

    const auto number = port.getIntValue();
    return number > 0 && number <= 65535;
}

bool startXdgOpen (const juce::String& argument)
{
    // Started, not waited for: the process object hands the child to its reaper.
    return SpawnedProcess::start ({ "xdg-open", argument }) != nullptr;
}
} // namespace

bool isOpenableWebAddress (const juce::String& address)
{
    if (address.isEmpty() || address.length() > 8192)
        return false;

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isUriCharacter (*p))
            return false;

    if (! hasValidPercentEncodings (address))
        return false;

    const auto schemeEnd = address.indexOf ("://");

    if (schemeEnd < 0)
        return false;

    const auto scheme = address.substring (0, schemeEnd).toLowerCase();

    if (scheme != "http" && scheme != "https")
        return false;

    // The authority runs up to the path, the query or the fragment.
    const auto rest = address.substring (schemeEnd + 3);
    const auto authorityEnd = rest.indexOfAnyOf ("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring (0, authorityEnd);

    // Credentials before the host only serve to disguise where an address leads.
    if (authority.containsChar ('@'))
        return false;

    auto host = authority;
    juce::String port;

    const auto portSeparator = authority.lastIndexOfChar (':');

    if (portSeparator >= 0 && ! authority.substring (portSeparator).containsChar (']'))
    {
        host = authority.substring (0, portSeparator);
        port = authority.substring (portSeparator + 1);
    }

    return isValidHost (host) && isValidPort (port);
}

bool openUrlInBrowser (const juce::String& address)
{
    return isOpenableWebAddress (address) && startXdgOpen (address);
}

bool openFolderInFileManager (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // An absolute path starts with a slash, so xdg-open cannot take it for an option.
    if (! path.startsWithChar ('/') || ! folder.isDirectory())
        return false;

    return startXdgOpen (path);
}
} // namespace platform
