#pragma once

#include <juce_core/juce_core.h>

#include <string>

/*
    Stand-ins for the programs that Dorvane starts: product installers and the desktop's
    xdg-open. Each is a small shell script that records how it was started (its own path, then
    its arguments, one a line) in a log file, so a test sees exactly what the program handed it.

    A stand-in installer also does what a real one leaves behind for Dorvane to see: it writes
    the product's installed-version file ("Brindlex/Versions/<key>.json" in the machine-wide
    data folder, { "<key>": { "version": "..." } }), through a temporary file and a rename.
*/
namespace dorvane::test
{
/** What a stand-in installer does when it runs. */
struct StandInInstaller
{
    juce::File machineDataFolder; ///< the machine-wide data folder (the test's XDG_DATA_DIRS)
    juce::String productKey; ///< the product's key in the versions document ("Orvix", "dorvane")
    juce::String version; ///< the version it "installs"
    juce::File argumentLog; ///< where it writes its arguments
    int runSeconds = 0; ///< how long it keeps running after writing (an installer runs a while)
};

/** The script text of a stand-in installer (no execute permission is given to it here). */
[[nodiscard]] std::string makeStandInInstallerScript (const StandInInstaller& installer);

/** The installed-version file the installer writes. */
[[nodiscard]] juce::File getInstalledVersionFile (const juce::File& machineDataFolder, const juce::String& productKey);

/** Writes an installed-version file as an installer would. */
[[nodiscard]] bool writeInstalledVersion (const juce::File& machineDataFolder, const juce::String& productKey, const juce::String& version);

/**
    Writes an executable "xdg-open" into the folder that records its arguments in the log; put
    the folder first on PATH to have the program start it instead of the desktop's.
*/
[[nodiscard]] bool writeStandInXdgOpen (const juce::File& folder, const juce::File& argumentLog);

/** The lines a stand-in wrote to its log (empty when it has not run). */
[[nodiscard]] juce::StringArray readArgumentLog (const juce::File& argumentLog);
} // namespace dorvane::test
