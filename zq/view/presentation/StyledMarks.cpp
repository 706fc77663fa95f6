/*
 * Keeps seven small SVG drawings as string constants and hands each out as a pointer with a
 * length. The text has static storage, so a returned pointer stays valid for the whole run and is
 * never freed by the caller.
 */
#include "StyledMarks.h"

namespace zq::View::Presentation::StyledMarks
{
namespace
{
// Adjacent literals are joined at compile time, so this opening becomes part of each mark. Its
// rectangle spans the full square but paints nothing.
#define ZQ_MARK_HEAD "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" viewBox=\"0 0 16 16\">" \
                     "<rect width=\"16\" height=\"16\" fill=\"none\"/>"

constexpr const char chevronDownSvg[] =
    ZQ_MARK_HEAD "<path d=\"M3.5 6 L8 10.5 L12.5 6\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.6\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";
constexpr const char arrowDownSvg[] =
    ZQ_MARK_HEAD "<path d=\"M8 2.5 L8 12.5 M4 8.5 L8 12.5 L12 8.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.6\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";
// Starting at 0.5 with side 15, the one-unit stroke covers exactly 0 to 16 and isn't cut off at
// the edge.
constexpr const char checkBoxEmptySvg[] =
    ZQ_MARK_HEAD "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"3\" ry=\"3\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/></svg>";
constexpr const char checkBoxTickedSvg[] =
    ZQ_MARK_HEAD "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"3\" ry=\"3\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"
                 "<path d=\"M3.8 8.2 L6.8 11.2 L12.2 4.8\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1.8\" stroke-linecap=\"round\" stroke-linejoin=\"round\"/></svg>";
// The dash is centred on the box: 3.2 + 9.6 / 2 = 8 across and 7.1 + 1.8 / 2 = 8 down.
constexpr const char checkBoxMixedSvg[] =
    ZQ_MARK_HEAD "<rect x=\"0.5\" y=\"0.5\" width=\"15\" height=\"15\" rx=\"3\" ry=\"3\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"
                 "<rect x=\"3.2\" y=\"7.1\" width=\"9.6\" height=\"1.8\" fill=\"#000000\"/></svg>";
constexpr const char radioEmptySvg[] =
    ZQ_MARK_HEAD "<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/></svg>";
constexpr const char radioSelectedSvg[] =
    ZQ_MARK_HEAD "<circle cx=\"8\" cy=\"8\" r=\"7.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"
                 "<circle cx=\"8\" cy=\"8\" r=\"3\" fill=\"#000000\"/></svg>";

#undef ZQ_MARK_HEAD

// Takes the array by reference so that N is known. N counts the terminating zero, which the size
// leaves out: a three-character literal has N = 4 and gives size 3.
template <size_t N>
constexpr Mark mark (const char (&text)[N])
{
    return { text, N - 1 };
}
} // namespace

Mark chevronDown() { return mark (chevronDownSvg); }
Mark arrowDown() { return mark (arrowDownSvg); }
Mark checkBoxEmpty() { return mark (checkBoxEmptySvg); }
Mark checkBoxTicked() { return mark (checkBoxTickedSvg); }
Mark checkBoxMixed() { return mark (checkBoxMixedSvg); }
Mark radioEmpty() { return mark (radioEmptySvg); }
Mark radioSelected() { return mark (radioSelectedSvg); }
} // namespace zq::View::Presentation::StyledMarks
