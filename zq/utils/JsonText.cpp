#include "JsonText.h"

namespace zq::Utils
{
bool JsonText::isNestedAtMost (const juce::String& text, int depth)
{
    // Follows the framework parser's view of strings: either quote opens one, the same quote
    // closes it, and a backslash takes the next character with it.
    auto level = 0;
    juce::juce_wchar quote = 0;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p.isEmpty())
                    break;

                ++p;
            }
            else if (c == quote)
            {
                quote = 0;
            }
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++level > depth)
                return false;
        }
        else if ((c == ']' || c == '}') && level > 0)
        {
            --level;
        }
    }

    return true;
}

juce::var JsonText::parse (const juce::String& text)
{
    if (! isNestedAtMost (text, maximumDepth))
        return {};

    return juce::JSON::parse (text);
}
} // namespace zq::Utils
