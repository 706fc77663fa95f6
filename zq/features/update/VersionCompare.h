#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <string>

/*
    Version texts such as 31.2.0.12: up to four integers separated by single characters, read as
    four numbers (missing or unreadable ones are 0). Every version comparison of the program goes
    through these functions, so that all of them agree. Two texts that read as the same four
    numbers are equal ("1.2" and "1.2.0.0"), whichever way they are written.
*/
namespace zq::Features
{
/** The four numbers of a version text, major first. */
using VersionNumbers = std::array<int, 4>;

/** Reads a version text as four numbers; see the description above. */
[[nodiscard]] VersionNumbers parseVersion (const std::wstring& text);

/** True when a reads as a lower version than b. */
[[nodiscard]] bool isVersionLess (const std::wstring& a, const std::wstring& b);

/** True when a reads as a lower or the same version as b. */
[[nodiscard]] bool isVersionLessOrEqual (const std::wstring& a, const std::wstring& b);

/** True when a reads as a higher version than b. */
[[nodiscard]] bool isVersionGreater (const std::wstring& a, const std::wstring& b);

/** True when a reads as a higher or the same version as b. */
[[nodiscard]] bool isVersionGreaterOrEqual (const std::wstring& a, const std::wstring& b);

/** True when a and b read as the same four numbers. */
[[nodiscard]] bool isVersionEqual (const std::wstring& a, const std::wstring& b);

// The same comparisons of the framework's strings, in which the program holds its version texts.
[[nodiscard]] bool isVersionLess (const juce::String& a, const juce::String& b);
[[nodiscard]] bool isVersionLessOrEqual (const juce::String& a, const juce::String& b);
[[nodiscard]] bool isVersionGreater (const juce::String& a, const juce::String& b);
[[nodiscard]] bool isVersionGreaterOrEqual (const juce::String& a, const juce::String& b);
[[nodiscard]] bool isVersionEqual (const juce::String& a, const juce::String& b);
} // namespace zq::Features
