/*
 * Builds a new folder tree, points environment variables into it and undoes both on destruction.
 * Changes go through set or unset, which first have remember record the value found before this
 * object touched the variable. The environment belongs to the whole process, so objects that
 * overlap must go in reverse order of creation.
 */
#include "TemporaryEnvironment.h"

#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

namespace dorvane::test
{
TemporaryEnvironment::TemporaryEnvironment()
{
    // mkdtemp, not a name chosen first and made afterwards: tests run in parallel processes.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile ("dorvane-test-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards. A
    // failure throws before any variable has changed, which matters because the destructor does
    // not run then.
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot make a temporary folder");

    root = juce::File (pattern);

    for (auto* child : { "home", "config", "data", "cache", "runtime", "machine" })
        root.getChildFile (child).createDirectory();

    ::chmod (getRuntimeDir().getFullPathName().toRawUTF8(), 0700);

    set ("HOME", getHome().getFullPathName().toStdString());
    set ("XDG_CONFIG_HOME", getConfigHome().getFullPathName().toStdString());
    set ("XDG_DATA_HOME", getDataHome().getFullPathName().toStdString());
    set ("XDG_CACHE_HOME", getCacheHome().getFullPathName().toStdString());
    set ("XDG_RUNTIME_DIR", getRuntimeDir().getFullPathName().toStdString());
    set ("XDG_DATA_DIRS", getMachineDataDir().getFullPathName().toStdString());
}

TemporaryEnvironment::~TemporaryEnvironment()
{
    for (const auto& [name, value] : saved)
    {
        if (value.has_value())
            ::setenv (name.c_str(), value->c_str(), 1);
        else
            ::unsetenv (name.c_str());
    }

    root.deleteRecursively();
}

void TemporaryEnvironment::remember (const std::string& name)
{
    // Only the first value is kept: a second set of HOME would otherwise save the test's own path
    // as the original.
    if (saved.count (name) != 0)
        return;

    if (const char* value = std::getenv (name.c_str()))
        saved[name] = std::string (value);
    else
        saved[name] = std::nullopt;
}

void TemporaryEnvironment::set (const std::string& name, const std::string& value)
{
    remember (name);
    ::setenv (name.c_str(), value.c_str(), 1);
}

void TemporaryEnvironment::unset (const std::string& name)
{
    remember (name);
    ::unsetenv (name.c_str());
}
} // namespace dorvane::test
