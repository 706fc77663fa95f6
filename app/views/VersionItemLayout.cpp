/*
 * Turns the row's state into its picture: which icon in which tint, how tall the row wants to be,
 * where each control sits and what is painted around them. Toggling the row flips the expanded
 * flag and tells the listeners, which can then ask for the preferred height; that height depends
 * on the current width, so the width has to be set first. The height estimate, the link position
 * and the layout share the same margins and column widths and agree only while these are changed
 * together. Painting also passes the download fraction on to the main button.
 */
#include "VersionItem.h"

#include <zq/view/components/ButtonIcons.h>
#include <zq/view/presentation/ImageCache.h>

#include <DorvaneResources.h>

#include <cmath>

namespace
{
namespace ButtonIcons = zq::View::Components::ButtonIcons;

constexpr int collapsedHeight = 48;
// The top of the notes in an expanded row: 48 for the header band, 8 margin, 24 for the first
// details line and 8 gap, as resized places them.
constexpr int notesTop = 88;
constexpr int notesLineHeight = 12;
constexpr int minimumExpandedHeight = 108;
constexpr juce::uint32 orvixOrange = 0xffff8626;
constexpr juce::uint32 lumoBlue = 0xff5aabf8;

// Points at an SVG in the embedded resources and does not own it.
struct Icon
{
    const char* data;
    int size;
};

// The font in which getPreferredHeight measures the notes. The line estimate holds only if the
// notes label draws in the same font, and notesLineHeight goes with its size.
juce::Font notesFont()
{
    return juce::Font (12.0f, juce::Font::plain);
}
} // namespace

//==============================================================================
void VersionItem::updateProductIcon()
{
    using Id = ClientId;
    const auto id = build.productClientId;
    // The tint follows this mapped product, while the add-on logos below are matched against the
    // unmapped id.
    const auto product = zq::Features::Update::productOfMembership (id);
    const auto addOnTint = juce::Colour (product == Id::Lumo ? lumoBlue : orvixOrange);

    // The fallback for a product that is neither an add-on nor Orvix or Lumo: the generic icon,
    // with a transparent tint that means no recolouring.
    Icon icon { DorvaneResources::productbar_svg, DorvaneResources::productbar_svgSize };
    juce::Colour tint;

    if (addOn)
    {
        // The add-on products with a logo of their own keep its colours; the others are tinted.
        const struct
        {
            Id product;
            Icon logo;
        } ownLogos[] {
            { Id::Instruments, { DorvaneResources::logoinstruments_svg, DorvaneResources::logoinstruments_svgSize } },
            { Id::Thwackel, { DorvaneResources::logothwackel_svg, DorvaneResources::logothwackel_svgSize } },
            { Id::Kettrune, { DorvaneResources::logokettrune_svg, DorvaneResources::logokettrune_svgSize } },
            { Id::Rzk, { DorvaneResources::logorzk_svg, DorvaneResources::logorzk_svgSize } },
            { Id::Tonavik, { DorvaneResources::logotonavik_svg, DorvaneResources::logotonavik_svgSize } },
            { Id::Basalplug, { DorvaneResources::logobasalplug_svg, DorvaneResources::logobasalplug_svgSize } },
            { Id::Stripvane, { DorvaneResources::logostripvane_svg, DorvaneResources::logostripvane_svgSize } },
        };

        icon = id == Id::HelpDocs ? Icon { DorvaneResources::help_svg, DorvaneResources::help_svgSize }
                                  : Icon { DorvaneResources::addon_svg, DorvaneResources::addon_svgSize };
        tint = addOnTint;

        for (const auto& own : ownLogos)
        {
            if (own.product == id)
            {
                icon = own.logo;
                // Clears the add-on tint set above, so that the logo is drawn in its own colours.
                tint = {};
            }
        }
    }
    else if (product == Id::Orvix || product == Id::Lumo)
    {
        const auto orvix = product == Id::Orvix;
        icon = orvix ? Icon { DorvaneResources::productorvix_svg, DorvaneResources::productorvix_svgSize }
                     : Icon { DorvaneResources::productlumo_svg, DorvaneResources::productlumo_svgSize };
        tint = juce::Colour (orvix ? orvixOrange : lumoBlue);

        // An older build that is not the installed one is drawn faint.
        if (rollback && build.version != installedVersion)
            tint = juce::Colours::white.withAlpha (0.4f);
    }

    auto* cache = zq::View::Presentation::ImageCache::getInstance();

    // Without a cache the icon and the recorded tint both stay as they were.
    if (cache == nullptr)
        return;

    const auto recolour = tint.isTransparent() ? std::optional<juce::Colour>() : std::optional<juce::Colour> (tint);
    productIconTint = tint;

    if (auto drawable = cache->getColouredDrawable (icon.data, static_cast<size_t> (icon.size), recolour))
        productIcon.setDrawable (std::move (drawable));
}

//==============================================================================
void VersionItem::toggleExpanded()
{
    setExpanded (! expanded);

    // The flag is read after setExpanded has flipped it, so the chevron shows the new state.
    const auto chevron = expanded ? ButtonIcons::chevronDown() : ButtonIcons::chevronRight();
    expandButton.setIconSvg (chevron.data, chevron.size);
}

void VersionItem::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded != expanded)
    {
        // The flag changes before the listeners are called, so one that asks for
        // getPreferredHeight gets the new height. A listener must not delete the row here, as its
        // members are used after the call.
        expanded = shouldBeExpanded;
        listeners.call ([this] (Listener& listener) { listener.versionItemExpanded (this); });
        repaint();
    }

    // Applied even when the flag did not change, so a repeated call still brings the visibility in
    // line without calling the listeners.
    detailsVersionLabel.setVisible (expanded);
    notesLabel.setVisible (expanded);
    releaseNotesButton.setVisible (expanded && isWorkstation());
}

juce::Rectangle<int> VersionItem::getMainButtonArea (int width, int height)
{
    const auto band = juce::jmin (height, collapsedHeight);
    const auto innerHeight = juce::jmax (0, band - 16);
    // Centres a 24 pixel strip in the band: at height 48 the inner height is 32 and the offset 4,
    // so the strip runs from y 12 to 36. In a very low row the offset turns negative and the strip
    // keeps its height.
    const auto offset = (innerHeight - 24) / 2;

    // The centre strip, then from the right: menu button, gap, status icon, gap, main button.
    juce::Rectangle<int> strip (8, 8 + offset, juce::jmax (0, width - 16), innerHeight - 2 * offset);
    strip.removeFromRight (24 + 4 + 13 + 4);
    return strip.removeFromRight (120);
}

int VersionItem::getReleaseNotesX() const
{
    // The details end where the main button ends; the link takes the right end of their first line.
    const auto detailsWidth = juce::jlimit (0, juce::jmax (0, getWidth() - 16), getMainButtonArea (getWidth(), collapsedHeight).getRight() - 8);
    return 8 + detailsWidth - juce::jmin (120, detailsWidth);
}

int VersionItem::getPreferredHeight() const
{
    if (! expanded)
        return collapsedHeight;

    const auto perLine = getReleaseNotesX() + 8;

    if (perLine <= 0)
        return minimumExpandedHeight;

    const auto textWidth = std::ceil (notesFont().getStringWidthFloat (build.description));
    // At width 600 perLine is 435, so notes 1000 pixels wide need 3 lines and the row 88 + 36 + 16
    // = 140. An empty description gives 0 lines and 104, which the minimum raises to 108.
    const auto lines = static_cast<int> (std::ceil (textWidth / static_cast<float> (perLine)));
    return juce::jmax (minimumExpandedHeight, notesTop + notesLineHeight * lines + 16);
}

void VersionItem::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto band = juce::jmin (height, collapsedHeight);
    const auto innerWidth = juce::jmax (0, width - 16);
    const auto innerHeight = juce::jmax (0, band - 16);
    const auto offset = (innerHeight - 24) / 2;

    // 2-3. The centre strip, from the right.
    juce::Rectangle<int> strip (8, 8 + offset, innerWidth, innerHeight - 2 * offset);
    // Each removal shortens the strip, so the order of these calls is the order of the controls
    // from the right edge. At width 600 the main button gets x 427 to 547, the same as
    // getMainButtonArea returns.
    kebabButton.setBounds (strip.removeFromRight (24));
    strip.removeFromRight (4);
    statusIcon.setBounds (strip.removeFromRight (13));
    strip.removeFromRight (4);
    const auto mainArea = strip.removeFromRight (120);
    mainButton.setBounds (mainArea);

    // 4. From the left.
    expandButton.setBounds (8, 8 + offset, 24, 24);
    productIcon.setBounds (8 + 24 + 4, 8 + (innerHeight - 28) / 2, 40, 28);

    // 5. Name and version share what lies between the icon and the main button.
    const auto columnsLeft = productIcon.getRight();
    const auto rest = juce::jmax (0, mainArea.getX() - columnsLeft);
    // The name gets half the space but at least 145, and the version the remainder. At width 600,
    // 351 pixels split into 175 and 176; with only 100 left, the name takes them all and the
    // version gets none.
    const auto nameWidth = juce::jmin (rest, juce::jmax (145, rest / 2));
    juce::Rectangle<int> nameColumn (columnsLeft, 8, nameWidth, innerHeight);
    versionLabel.setBounds (columnsLeft + nameWidth, 8, rest - nameWidth, innerHeight);

    // 6. With the installed mark, the name takes the upper half and the mark the lower.
    if (installedMarkShown)
    {
        nameLabel.setJustificationType (juce::Justification::bottomLeft);
        // Of a column 32 high the name takes 16, the gap 2 and the mark the last 14.
        nameLabel.setBounds (nameColumn.removeFromTop (nameColumn.getHeight() / 2));
        nameColumn.removeFromTop (juce::jmin (2, nameColumn.getHeight()));
        installedLabel.setJustificationType (juce::Justification::topLeft);
        installedLabel.setBounds (nameColumn);
    }
    else
    {
        nameLabel.setBounds (nameColumn);
    }

    // 7. The details below the header band.
    if (expanded)
    {
        const auto detailsHeight = juce::jmax (0, height - band - 16);
        const auto detailsWidth = juce::jlimit (0, innerWidth, mainArea.getRight() - 8);
        juce::Rectangle<int> details (8, band + 8, detailsWidth, detailsHeight);

        // The minimums here and below keep the rectangles from going negative while the row is
        // lower than its expanded height.
        auto firstLine = details.removeFromTop (juce::jmin (detailsHeight, 24));
        releaseNotesButton.setBounds (firstLine.removeFromRight (juce::jmin (120, detailsWidth)));
        detailsVersionLabel.setBounds (firstLine);

        details.removeFromTop (juce::jmin (8, details.getHeight()));
        notesLabel.setBounds (8, details.getY(), releaseNotesButton.getX(), details.getHeight());
    }
}

//==============================================================================
void VersionItem::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (isHovered() ? 0.075f : 0.05f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);

    // Download reports only store the fraction and repaint the row; this hands it to the button.
    // The comparison keeps the button from being repainted on every paint.
    if (mainButton.progress != downloadFraction)
    {
        mainButton.progress = downloadFraction;
        mainButton.repaint();
    }

    if (expanded)
    {
        g.setColour (juce::Colour (0xff474747));
        g.fillRect (0, juce::jmin (getHeight(), collapsedHeight) - 1, getWidth(), 1);
    }
}

juce::String VersionItem::getRibbonText() const
{
    if (beta)
        return "Beta";

    if (earlyAccess)
        return "Early Access";

    return {};
}

void VersionItem::paintOverChildren (juce::Graphics& g)
{
    const auto text = getRibbonText();

    if (text.isEmpty())
        return;

    const auto height = getHeight();
    // Gives 16 for an even row height and 17 for an odd one, so the ribbon does not grow when the
    // row expands.
    const auto thickness = static_cast<float> (juce::jmax (0, height - 2 * ((height - 16) / 2)));
    const auto centre = productIcon.getBounds().toFloat().getCentre();
    const juce::Rectangle<float> ribbon (centre.x - 48.0f, centre.y - thickness / 2.0f, 96.0f, thickness);

    juce::Graphics::ScopedSaveState state (g);
    // Clipped before the rotation, so the cut stays horizontal in row coordinates. It ends at y
    // 47, just above the divider line that an expanded row paints there.
    g.reduceClipRegion (0, 0, getWidth(), 47);
    // Turns the ribbon 45 degrees anticlockwise about the icon's centre, so the text rises to the
    // right.
    g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi / 2.0f, centre.x, centre.y));

    g.setColour (juce::Colour (beta ? 0xfffe505d : 0xffffd618));
    g.fillRect (ribbon);

    g.setColour (beta ? juce::Colours::white : juce::Colour (0xff000000));
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 10.56f, juce::Font::plain).withTypefaceStyle ("Medium"));
    g.drawText (text, ribbon, juce::Justification::centred, true);
}
