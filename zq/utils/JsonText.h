#pragma once

#include <juce_core/juce_core.h>

namespace zq::Utils
{
/**
    JSON text from outside the program (service answers, files written by other programs or left
    by an older run) parsed without trusting its shape.

    The framework's parser recurses once per nesting level, so a small text of nothing but
    brackets exhausts the stack, and it trusts the text's UTF-8. Text nested deeper than
    maximumDepth (far above any real document) or not valid UTF-8 is refused before the parser
    sees it, the same way as text that is no JSON.
*/
class JsonText
{
public:
    /** The deepest nesting of arrays and objects that parse() accepts. */
    static constexpr int maximumDepth = 512;

    /** Whether no array or object in the text lies deeper than the given depth (brackets inside strings do not count). */
    [[nodiscard]] static bool isNestedAtMost (const juce::String& text, int depth);

    /** The text's object or array; void when the text is no JSON, is nested too deeply or is not valid UTF-8. */
    [[nodiscard]] static juce::var parse (const juce::String& text);

private:
    JsonText() = delete;
};
} // namespace zq::Utils
