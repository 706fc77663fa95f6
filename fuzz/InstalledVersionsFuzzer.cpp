// An installed-version file, read from the machine-wide versions folder the way the program
// reads it (the folder lives in a temporary XDG data folder of this run).
#include "FuzzInput.h"

#include <zq/features/update/InstalledVersions.h>

#include <cstdlib>

namespace
{
namespace Update = zq::Features::Update;

juce::File versionFile;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("dorvane-fuzz-versions", "", false);
    (void) root.createDirectory();
    setenv ("XDG_DATA_DIRS", root.getFullPathName().toRawUTF8(), 1);

    versionFile = Update::InstalledVersions::getVersionFile (Update::ClientId::Lumo);
    (void) versionFile.getParentDirectory().createDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! versionFile.replaceWithData (data, size))
        __builtin_trap();

    (void) Update::InstalledVersions::getInstalledProductVersion (Update::ClientId::Lumo);
    return 0;
}
