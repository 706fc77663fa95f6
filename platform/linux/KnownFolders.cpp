/*
 * Finds the user's configuration, shared data and downloads folders from XDG environment
 * variables, with fixed defaults when these are unset or unusable. The downloads lookup builds on
 * the configuration one: it reads user-dirs.dirs from that folder, picks out one key and parses
 * its value. Nothing is cached or created, so each call reads the environment afresh.
 */
#include <platform/KnownFolders.h>

#include <cstdlib>
#include <optional>

namespace platform
{
namespace
{
// A relative value counts as unset, so callers fall back to their default instead of depending on
// the working directory.
std::optional<juce::String> getAbsolutePathVariable (const char* name)
{
    if (const char* value = std::getenv (name))
    {
        const auto path = juce::String::fromUTF8 (value);

        if (juce::File::isAbsolutePath (path))
            return path;
    }

    return std::nullopt;
}

juce::File getHomeFolder()
{
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

/*  One value of user-dirs.dirs, as xdg-user-dirs writes it: a double-quoted string in which a
        backslash escapes the next character, starting with "$HOME" (relative to the home folder),
        with a slash (absolute), or with neither (relative to the home folder as well). */
std::optional<juce::File> parseUserDirValue (juce::String value)
{
    value = value.trim();

    if (value.startsWithChar ('"'))
    {
        juce::String unquoted;
        auto closed = false;

        for (auto p = value.getCharPointer() + 1; ! p.isEmpty(); ++p)
        {
            auto c = *p;

            if (c == '"')
            {
                closed = true;
                break;
            }

            if (c == '\\')
            {
                ++p;

                // A backslash with nothing after it ends the loop with the quote still open, so
                // the value is rejected.
                if (p.isEmpty())
                    break;

                c = *p;
            }

            unquoted += juce::String::charToString (c);
        }

        if (! closed)
            return std::nullopt;

        value = unquoted;
    }

    if (value.isEmpty())
        return std::nullopt;

    if (value.startsWith ("$HOME"))
    {
        const auto rest = value.substring (5);

        // Only a whole "$HOME" counts: "$HOMEWORK/x" leaves "WORK/x" and is rejected.
        if (rest.isNotEmpty() && ! rest.startsWithChar ('/'))
            return std::nullopt;

        // getChildFile would take a leading slash for an absolute path and drop the home folder;
        // "$HOME/Files" must become "Files".
        const auto relative = rest.trimCharactersAtStart ("/");
        return relative.isEmpty() ? getHomeFolder() : getHomeFolder().getChildFile (relative);
    }

    if (value.startsWithChar ('/'))
        return juce::File (value);

    return getHomeFolder().getChildFile (value);
}

std::optional<juce::File> readUserDir (const juce::File& configFile, const juce::String& key)
{
    juce::StringArray lines;
    configFile.readLines (lines);

    std::optional<juce::File> result;

    // The last assignment wins, as with a shell sourcing the file.
    for (const auto& rawLine : lines)
    {
        const auto line = rawLine.trimStart();

        if (line.isEmpty() || line.startsWithChar ('#') || ! line.startsWith (key))
            continue;

        const auto afterKey = line.substring (key.length()).trimStart();

        // startsWith also matches longer keys: XDG_DOWNLOAD_DIR_OLD leaves "_OLD=..." here and is
        // skipped.
        if (! afterKey.startsWithChar ('='))
            continue;

        // An unusable value leaves an earlier valid one in force.
        if (auto folder = parseUserDirValue (afterKey.substring (1)))
            result = folder;
    }

    return result;
}
} // namespace

juce::File getUserApplicationDataFolder()
{
    if (const auto path = getAbsolutePathVariable ("XDG_CONFIG_HOME"))
        return juce::File (*path);

    return getHomeFolder().getChildFile (".config");
}

juce::File getCommonApplicationDataFolder()
{
    if (const char* value = std::getenv ("XDG_DATA_DIRS"))
    {
        // The first absolute entry wins, whether or not it exists; relative and empty ones are
        // passed over.
        for (const auto& entry : juce::StringArray::fromTokens (juce::String::fromUTF8 (value), ":", {}))
            if (juce::File::isAbsolutePath (entry))
                return juce::File (entry);
    }

    return juce::File ("/usr/local/share");
}

juce::File getDownloadsFolder()
{
    const auto configFile = getUserApplicationDataFolder().getChildFile ("user-dirs.dirs");

    if (configFile.existsAsFile())
        if (auto folder = readUserDir (configFile, "XDG_DOWNLOAD_DIR"))
            return *folder;

    return getHomeFolder().getChildFile ("Downloads");
}
} // namespace platform
