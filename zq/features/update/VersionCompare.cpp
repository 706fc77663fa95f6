/*
 * Turns a version text into four integers and rests every comparison on two primitives, the
 * ordering and the equality of those arrays. Less-or-equal, greater and greater-or-equal only swap
 * or negate the less test, so they cannot disagree with it. The juce::String overloads widen both
 * texts and forward to the std::wstring ones.
 */
#include "VersionCompare.h"

#include <sstream>

namespace zq::Features
{
VersionNumbers parseVersion (const std::wstring& text)
{
    VersionNumbers numbers { 0, 0, 0, 0 };
    std::wistringstream stream (text);

    // Standard extraction rules: once a step fails, every later one does nothing.
    int value = 0;

    if (stream >> value)
        numbers[0] = value;

    for (std::size_t i = 1; i < numbers.size() && stream; ++i)
    {
        wchar_t separator {};

        // The separator is whichever single character comes next. A failed read ends the loop and
        // leaves the remaining numbers 0, so "4.7.x.9" gives 4, 7, 0, 0.
        if (stream.get (separator) && (stream >> value))
            numbers[i] = value;
    }

    return numbers;
}

bool isVersionLess (const std::wstring& a, const std::wstring& b)
{
    // std::array compares element by element from the front, so "1.10" ranks above "1.9".
    return parseVersion (a) < parseVersion (b);
}

bool isVersionEqual (const std::wstring& a, const std::wstring& b)
{
    return parseVersion (a) == parseVersion (b);
}

bool isVersionLessOrEqual (const std::wstring& a, const std::wstring& b)
{
    return ! isVersionLess (b, a);
}

bool isVersionGreater (const std::wstring& a, const std::wstring& b)
{
    return isVersionLess (b, a);
}

bool isVersionGreaterOrEqual (const std::wstring& a, const std::wstring& b)
{
    return ! isVersionLess (a, b);
}

//==============================================================================
namespace
{
std::wstring wide (const juce::String& text)
{
    return text.toWideCharPointer();
}
} // namespace

bool isVersionLess (const juce::String& a, const juce::String& b)
{
    return isVersionLess (wide (a), wide (b));
}

bool isVersionLessOrEqual (const juce::String& a, const juce::String& b)
{
    return isVersionLessOrEqual (wide (a), wide (b));
}

bool isVersionGreater (const juce::String& a, const juce::String& b)
{
    return isVersionGreater (wide (a), wide (b));
}

bool isVersionGreaterOrEqual (const juce::String& a, const juce::String& b)
{
    return isVersionGreaterOrEqual (wide (a), wide (b));
}

bool isVersionEqual (const juce::String& a, const juce::String& b)
{
    return isVersionEqual (wide (a), wide (b));
}
} // namespace zq::Features
