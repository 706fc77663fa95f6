// The program's command line as the desktop shortcuts and the installers pass it.
#include "FuzzInput.h"

#include <app/DorvaneApplication.h>

namespace
{
DorvaneApplication* application = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    application = new DorvaneApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    application->parseCommandLine (dorvane::fuzz::validTextOf (data, size));
    (void) application->hasCommandLineOption ("clientId");
    (void) application->getCommandLineOption ("clientId");
    return 0;
}
