#include "JsonText.h"

namespace zq::Utils
{
bool JsonText::isNestedAtMost (const juce::String& text, int depth)
{
    // Follows the framework parser's view of strings: either quote opens one, the same quote
    // closes it, and a backslash takes the next character with it. Every character that counts
    // is ASCII and no byte of a longer UTF-8 sequence is, so the bytes are walked as they are,
    // whether or not they are valid UTF-8.
    auto level = 0;
    char quote = 0;

    for (const auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = *p;

        if (quote != 0)
        {
            if (c == '\\')
            {
                if (p[1] == 0)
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
    // The framework trusts a text's UTF-8: a sequence cut short at the end makes its parser
    // read past the text. Such text is refused before anything walks its characters.
    if (! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8())))
        return {};

    if (! isNestedAtMost (text, maximumDepth))
        return {};

    return juce::JSON::parse (text);
}
} // namespace zq::Utils
