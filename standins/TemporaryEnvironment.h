#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <string>

namespace dorvane::test
{
/**
    A private home for one test: a new temporary folder with HOME and every XDG base folder
    pointing into it, so that nothing a test does reaches the files of the user who runs it.
    The previous values of the variables come back when the object goes.

    Folders: home/, config/ (XDG_CONFIG_HOME), data/ (XDG_DATA_HOME), cache/ (XDG_CACHE_HOME),
    runtime/ (XDG_RUNTIME_DIR, mode 0700) and machine/ (XDG_DATA_DIRS, the machine-wide data).
*/
class TemporaryEnvironment
{
public:
    TemporaryEnvironment();
    ~TemporaryEnvironment();

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getHome() const { return root.getChildFile ("home"); }
    juce::File getConfigHome() const { return root.getChildFile ("config"); }
    juce::File getDataHome() const { return root.getChildFile ("data"); }
    juce::File getCacheHome() const { return root.getChildFile ("cache"); }
    juce::File getRuntimeDir() const { return root.getChildFile ("runtime"); }
    juce::File getMachineDataDir() const { return root.getChildFile ("machine"); }

    /** Sets a variable for the rest of this environment's life (restored afterwards). */
    void set (const std::string& name, const std::string& value);

    /** Removes a variable for the rest of this environment's life (restored afterwards). */
    void unset (const std::string& name);

private:
    void remember (const std::string& name);

    juce::File root;
    std::map<std::string, std::optional<std::string>> saved;

    JUCE_DECLARE_NON_COPYABLE (TemporaryEnvironment)
};
} // namespace dorvane::test
