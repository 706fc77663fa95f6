/*
 * Holds the button icons as SVG texts put together at compile time and hands each out as a pointer
 * and a length. The macros supply the frame and the stroke style, and the compiler joins the
 * adjacent literals into one array per icon. The arrays are static, so the pointers stay valid for
 * the life of the process. Shapes are drawn in pure black, which Button relies on when it
 * recolours its copy by replacing that colour.
 */
#include "ButtonIcons.h"

namespace zq::View::Components::ButtonIcons
{
namespace
{
// A transparent rectangle over the whole ground keeps the drawable's bounds at the ground's size.
#define ZQ_ICON_HEAD(width, height)                                                                                                 \
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" #width "\" height=\"" #height "\" viewBox=\"0 0 " #width " " #height "\">" \
    "<rect width=\"" #width "\" height=\"" #height "\" fill=\"none\"/>"
// A stroke 1 wide reaches half a unit to each side of its path, so straight lines at half
// coordinates fill whole pixels: the folder's left edge at 1.5 covers 1 to 2.
#define ZQ_STROKE(pathData) "<path d=\"" pathData "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>"
#define ZQ_ICON_TAIL "</svg>"

// Filled bars instead of strokes: both run from 2 to 14 and cross in the pixel at 7, 7.
constexpr const char plusSvg[] =
    ZQ_ICON_HEAD (16, 16) "<rect x=\"2\" y=\"7\" width=\"12\" height=\"1\" fill=\"#000000\"/>"
                          "<rect x=\"7\" y=\"2\" width=\"1\" height=\"12\" fill=\"#000000\"/>" ZQ_ICON_TAIL;
// The second part of the path draws the folded corner inside the outline.
constexpr const char documentSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M2.5 0.5 H10 L13.5 4 V14.5 H2.5 Z M10 0.5 V4 H13.5") ZQ_ICON_TAIL;
constexpr const char folderSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M1.5 1.5 H6 L7.5 3.5 H14.5 V14.5 H1.5 Z") ZQ_ICON_TAIL;
constexpr const char trashSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M2 3.5 H14 M6 3.5 V1.5 H10 V3.5 M3.5 3.5 L4.5 14.5 H11.5 L12.5 3.5 M6.5 6 V12 M9.5 6 V12") ZQ_ICON_TAIL;
constexpr const char crossSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M3 3 L13 13 M13 3 L3 13") ZQ_ICON_TAIL;
constexpr const char chevronRightSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M6 3.5 L10.5 8 L6 12.5") ZQ_ICON_TAIL;
constexpr const char chevronDownSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M3.5 6 L8 10.5 L12.5 6") ZQ_ICON_TAIL;
// Mirrors the right chevron about the middle of the ground: its tip at 10.5 becomes 16 - 10.5 =
// 5.5.
constexpr const char chevronLeftSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M10 3.5 L5.5 8 L10 12.5") ZQ_ICON_TAIL;
constexpr const char chevronUpSvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M3.5 10 L8 5.5 L12.5 10") ZQ_ICON_TAIL;
constexpr const char expandHorizontallySvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M8 2 V14 M5 5 L2 8 L5 11 M11 5 L14 8 L11 11") ZQ_ICON_TAIL;
// Shares the centre line with the expand icon, but the arrow tips lie at 6 and 10 and point
// inwards, where the other has them at 2 and 14.
constexpr const char collapseHorizontallySvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M8 2 V14 M3 5 L6 8 L3 11 M13 5 L10 8 L13 11") ZQ_ICON_TAIL;
constexpr const char expandVerticallySvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M2 8 H14 M5 5 L8 2 L11 5 M5 11 L8 14 L11 11") ZQ_ICON_TAIL;
constexpr const char collapseVerticallySvg[] =
    ZQ_ICON_HEAD (16, 16) ZQ_STROKE ("M2 8 H14 M5 3 L8 6 L11 3 M5 13 L8 10 L11 13") ZQ_ICON_TAIL;
constexpr const char threeDotsSvg[] =
    ZQ_ICON_HEAD (16, 16) "<circle cx=\"3\" cy=\"8\" r=\"1\" fill=\"#000000\"/>"
                          "<circle cx=\"8\" cy=\"8\" r=\"1\" fill=\"#000000\"/>"
                          "<circle cx=\"13\" cy=\"8\" r=\"1\" fill=\"#000000\"/>" ZQ_ICON_TAIL;
// The ground is 18 wide so that the cross, from 5 to 13, is centred on 9; down the 17 units it
// runs from 4.5 to 12.5, centred on 8.5.
constexpr const char windowCloseSvg[] =
    ZQ_ICON_HEAD (18, 17) ZQ_STROKE ("M5 4.5 L13 12.5 M13 4.5 L5 12.5") ZQ_ICON_TAIL;
constexpr const char windowMinimiseSvg[] =
    ZQ_ICON_HEAD (17, 17) "<rect x=\"3.5\" y=\"8\" width=\"10\" height=\"1\" fill=\"#000000\"/>" ZQ_ICON_TAIL;
constexpr const char windowMaximiseSvg[] =
    ZQ_ICON_HEAD (17, 17) ZQ_STROKE ("M4.5 4.5 H12.5 V12.5 H4.5 Z") ZQ_ICON_TAIL;
// The rear window is an open path that leaves out the edges hidden by the front one, so no line
// crosses the front square.
constexpr const char windowRestoreSvg[] =
    ZQ_ICON_HEAD (17, 17) ZQ_STROKE ("M6.5 4.5 H12.5 V10.5 H10.5 M4.5 6.5 H10.5 V12.5 H4.5 Z") ZQ_ICON_TAIL;

#undef ZQ_ICON_HEAD
#undef ZQ_STROKE
#undef ZQ_ICON_TAIL

// Taking the array by reference lets the compiler deduce N, which counts the closing zero: a text
// of 3 characters has N = 4 and gives size 3.
template <size_t N>
constexpr Icon icon (const char (&text)[N])
{
    return { text, N - 1 };
}
} // namespace

// These functions return the same pointer at each call, so a caller may take the data from one
// call and the size from another, as Button does.
Icon plus() { return icon (plusSvg); }
Icon document() { return icon (documentSvg); }
Icon folder() { return icon (folderSvg); }
Icon trash() { return icon (trashSvg); }
Icon cross() { return icon (crossSvg); }
Icon chevronRight() { return icon (chevronRightSvg); }
Icon chevronDown() { return icon (chevronDownSvg); }
Icon chevronLeft() { return icon (chevronLeftSvg); }
Icon chevronUp() { return icon (chevronUpSvg); }
Icon expandHorizontally() { return icon (expandHorizontallySvg); }
Icon collapseHorizontally() { return icon (collapseHorizontallySvg); }
Icon expandVertically() { return icon (expandVerticallySvg); }
Icon collapseVertically() { return icon (collapseVerticallySvg); }
Icon threeDots() { return icon (threeDotsSvg); }
Icon windowClose() { return icon (windowCloseSvg); }
Icon windowMinimise() { return icon (windowMinimiseSvg); }
Icon windowMaximise() { return icon (windowMaximiseSvg); }
Icon windowRestore() { return icon (windowRestoreSvg); }
} // namespace zq::View::Components::ButtonIcons
