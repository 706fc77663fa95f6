#include "StandInInstallers.h"

#include <sys/stat.h>

namespace dorvane::test
{
namespace
{
/** A text in single quotes for the shell (a quote inside becomes '\''). */
juce::String shellQuoted (const juce::String& text)
{
    // Single quotes keep the shell from expanding anything, so only the quote itself needs care:
    // it's becomes 'it'\''s'.
    return "'" + text.replace ("'", "'\\''") + "'";
}

/** Records the program's path and every argument, one a line, through a temporary file. */
juce::String recordArguments (const juce::File& log)
{
    const auto partial = shellQuoted (log.getFullPathName() + ".part");
    // The log gets its final name only after the whole group has run, so a reader waiting for it
    // does not see half the arguments. Quoting "$@" keeps an argument with spaces on one line.
    return "{ printf '%s\\n' \"$0\"; for argument in \"$@\"; do printf '%s\\n' \"$argument\"; done; } > " + partial + "\n"
           + "mv " + partial + " " + shellQuoted (log.getFullPathName()) + "\n";
}
} // namespace

juce::File getInstalledVersionFile (const juce::File& machineDataFolder, const juce::String& productKey)
{
    return machineDataFolder.getChildFile ("Brindlex").getChildFile ("Versions").getChildFile (productKey + ".json");
}

bool writeInstalledVersion (const juce::File& machineDataFolder, const juce::String& productKey, const juce::String& version)
{
    const auto file = getInstalledVersionFile (machineDataFolder, productKey);
    return file.getParentDirectory().createDirectory()
           && file.replaceWithText ("{\"" + productKey + "\":{\"version\":\"" + version + "\"}}", false, false, "\n");
}

std::string makeStandInInstallerScript (const StandInInstaller& installer)
{
    const auto versionFile = getInstalledVersionFile (installer.machineDataFolder, installer.productKey);
    // Key and version go in without JSON escaping, so they must not contain quotes or backslashes.
    const auto document = "{\"" + installer.productKey + "\":{\"version\":\"" + installer.version + "\"}}";

    juce::String script;
    script << "#!/bin/sh\n"
           << recordArguments (installer.argumentLog)
           << "mkdir -p " << shellQuoted (versionFile.getParentDirectory().getFullPathName()) << "\n"
           << "printf '%s' " << shellQuoted (document) << " > " << shellQuoted (versionFile.getFullPathName() + ".part") << "\n"
           << "mv " << shellQuoted (versionFile.getFullPathName() + ".part") << " " << shellQuoted (versionFile.getFullPathName()) << "\n";

    // The sleep follows the rename, so the new version is visible while the installer is still
    // running.
    if (installer.runSeconds > 0)
        script << "sleep " << installer.runSeconds << "\n";

    // The text ends without an exit line, so a caller can append further commands.
    return script.toStdString();
}

bool writeStandInXdgOpen (const juce::File& folder, const juce::File& argumentLog)
{
    const auto script = folder.getChildFile ("xdg-open");

    // The false flags mean UTF-8 without a byte order mark, because "#!" must be the first two
    // bytes of the file.
    if (! folder.createDirectory() || ! script.replaceWithText ("#!/bin/sh\n" + recordArguments (argumentLog), false, false, "\n"))
        return false;

    return ::chmod (script.getFullPathName().toRawUTF8(), 0755) == 0;
}

juce::StringArray readArgumentLog (const juce::File& argumentLog)
{
    juce::StringArray lines;

    if (argumentLog.existsAsFile())
        argumentLog.readLines (lines);

    // The last line ends with a line break too.
    if (! lines.isEmpty() && lines[lines.size() - 1].isEmpty())
        lines.remove (lines.size() - 1);

    return lines;
}
} // namespace dorvane::test
