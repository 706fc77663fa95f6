/*
 * Builds the fixed tree of theme items on first use and finds items in it by colour reference.
 * buildTree() fills each group with leaves or subgroups before moving it into its parent, so
 * ownership of everything ends at the root. Leaves get fixed ids written here, while groups draw
 * theirs from the shared counter in the order they are created. Both public functions hand out
 * items of the same single tree, so a pointer from one lookup refers to the item that other
 * callers see.
 */
#include "ThemeTree.h"

#include "PaletteGroupThemeItem.h"
#include "PaletteThemeItem.h"
#include "RootThemeItem.h"
#include "UiElementGroupThemeItem.h"
#include "UiElementThemeItem.h"

namespace zq::View::Presentation::Themes::Palettor
{
namespace
{
constexpr std::uint64_t background = 0x1;
constexpr std::uint64_t foreground = 0x2;

// Shares its signature with elementItem(), so that leafPair() can take either one as its leaf
// factory.
std::unique_ptr<ThemeItem> paletteItem (int id, std::string name, std::uint64_t flags)
{
    return std::make_unique<PaletteThemeItem> (id, std::move (name), flags);
}

std::unique_ptr<ThemeItem> elementItem (int id, std::string name, std::uint64_t flags)
{
    return std::make_unique<UiElementThemeItem> (id, std::move (name), flags);
}

/** A group of a background and a foreground leaf. */
template <typename Leaf>
std::unique_ptr<GroupThemeItem> leafPair (std::string name, Leaf makeLeaf, int backgroundId, int foregroundId, std::uint64_t groupFlags = 0, std::string description = {}, std::uint64_t backgroundFlags = background, std::uint64_t foregroundFlags = foreground)
{
    // The local variable hides the group() template inside this function. Background goes in first
    // and foreground second; swapWithSibling() exchanges a parent's first two children, so called
    // on either leaf it swaps exactly this pair.
    auto group = std::make_unique<GroupThemeItem> (std::move (name), groupFlags, std::move (description));
    group->addChild (makeLeaf (backgroundId, "Background", backgroundFlags));
    group->addChild (makeLeaf (foregroundId, "Foreground", foregroundFlags));
    return group;
}

// Returns the concrete group type rather than ThemeItem, because addChild() is declared on
// GroupThemeItem and the callers still have to fill the result.
template <typename Group>
std::unique_ptr<Group> group (std::string name, std::uint64_t flags = 0, std::string description = {})
{
    return std::make_unique<Group> (std::move (name), flags, std::move (description));
}

std::unique_ptr<ThemeItem> buildTree()
{
    // Created before the other groups of the tree, so it takes the lowest group id among them.
    auto root = group<RootThemeItem> ("Theme", 0x40000,
                                      "Your Orvix, your style.\n\nCustomize the app's appearance by changing colors, fonts and images with live preview.\n\n"
                                      "\xe2\x86\x90 \xe2\x86\x93  Select a theme item to begin.");

    auto palette = group<PaletteGroupThemeItem> ("Palette", 0x40000,
                                                 "Orvix's core color palette.\n\nChange palette colors to quickly create new color schemes.");
    // Palette ids run in pairs from 10000 to 10009, the even one for the background and the odd
    // one for the foreground.
    palette->addChild (leafPair ("Surface 1", paletteItem, 10000, 10001, 0, "App title bar, main menu, and background."));
    palette->addChild (leafPair ("Surface 2", paletteItem, 10002, 10003, 0, "Primary frame elements such as borders, menus, and toolbars."));
    palette->addChild (leafPair ("Surface 3", paletteItem, 10004, 10005, 0, "Secondary frame elements, such as toolbar controls and panels."));
    palette->addChild (leafPair ("Surface 4", paletteItem, 10006, 10007, 0, "Tertiary frame elements, such as panel displays. Also used for view content (e.g., project data)."));
    palette->addChild (leafPair ("Accent", paletteItem, 10008, 10009, 0x80000, "A splash of color used to highlight important information throughout the app."));
    // The move leaves palette null, so all its children must have been added by now. The same
    // holds for each group below.
    root->addChild (std::move (palette));

    auto ui = group<UiElementGroupThemeItem> ("Interface", 0,
                                              "Orvix's user interface elements.\n\nFine tune your theme by customizing specific areas of the app's user interface.");

    {
        auto controlBar = group<GroupThemeItem> ("Control Bar");

        // The empty braces give a group without a name; it still takes an id and acts as the
        // parent of its leaves.
        auto logo = group<GroupThemeItem> ({});
        logo->addChild (elementItem (4002, "Background", background));
        // 0x8000a is 0x80000 + 0x8 + 0x2: a display mark, icon and foreground. The next leaf's
        // 0x80006 swaps the icon bit for text, 0x4.
        logo->addChild (elementItem (4003, "Logo Icon", 0x8000a));
        logo->addChild (elementItem (4004, "Logo Text", 0x80006));
        controlBar->addChild (std::move (logo));

        auto modules = group<GroupThemeItem> ({});
        modules->addChild (leafPair ("Modules", elementItem, 4005, 4006));
        modules->addChild (leafPair ("Panels", elementItem, 4007, 4008));
        modules->addChild (leafPair ("Displays", elementItem, 4009, 4010));
        // 0x11 and 0x12 are the usual background and foreground bits plus 0x10, for defaults that
        // depend on the scheme's optionA. The 0 and {} only fill the group flags and description,
        // so that the leaf flags can be reached.
        modules->addChild (leafPair ("Buttons", elementItem, 4011, 4012, 0, {}, 0x11, 0x12));
        controlBar->addChild (std::move (modules));

        auto transport = group<GroupThemeItem> ("Transport Module");
        transport->addChild (leafPair ("Display", elementItem, 4013, 4014));
        transport->addChild (leafPair ("Buttons", elementItem, 4015, 4016, 0x80000));
        controlBar->addChild (std::move (transport));

        ui->addChild (std::move (controlBar));
    }

    {
        auto trackView = group<GroupThemeItem> ("Track View");

        auto tracks = group<GroupThemeItem> ({});
        tracks->addChild (leafPair ("Track Headers", elementItem, 4017, 4018));
        tracks->addChild (leafPair ("Track Controls", elementItem, 4019, 4020, 0x80000));
        trackView->addChild (std::move (tracks));

        auto clips = group<GroupThemeItem> ({});
        auto clipsView = group<GroupThemeItem> ("Clips View");
        clipsView->addChild (elementItem (4037, "Background", background));
        clipsView->addChild (elementItem (4038, "Grid", foreground));
        clips->addChild (std::move (clipsView));

        auto clipItems = group<GroupThemeItem> ("Clips", 0x80000);
        clipItems->addChild (elementItem (4042, "Border", foreground));
        clipItems->addChild (elementItem (4043, "Background", background));
        clips->addChild (std::move (clipItems));
        trackView->addChild (std::move (clips));

        ui->addChild (std::move (trackView));
    }

    {
        auto console = group<GroupThemeItem> ("Console View");
        console->addChild (leafPair ("Track Strips", elementItem, 4021, 4022));
        console->addChild (leafPair ("Controls", elementItem, 4023, 4024, 0x80000));
        ui->addChild (std::move (console));
    }

    {
        auto pianoRoll = group<GroupThemeItem> ("Piano Roll View");
        auto noteGrid = group<GroupThemeItem> ("Note Grid");
        noteGrid->addChild (elementItem (4039, "White Keys", 0x1));
        noteGrid->addChild (elementItem (4040, "Black Keys", 0x2));
        noteGrid->addChild (elementItem (4041, "Grid", 0x80002));
        pianoRoll->addChild (std::move (noteGrid));
        ui->addChild (std::move (pianoRoll));
    }

    {
        auto data = group<GroupThemeItem> ("Data", 0x10000);

        // Ids run from 4025 for "Color 1" to 4036 for "Color 12", between the console's last id,
        // 4024, and the clips view's 4037. Colours 2 to 4 carry 0x80002, a display mark plus
        // foreground; the others have no flags.
        for (int i = 1; i <= 12; ++i)
            data->addChild (elementItem (4024 + i, "Color " + std::to_string (i), (i >= 2 && i <= 4) ? 0x80002 : 0));

        ui->addChild (std::move (data));
    }

    root->addChild (std::move (ui));
    return root;
}

// Searches depth first, testing an item before its children and stopping at the first match. Kind
// and id must both agree, so a group or a leaf of the other kind with an equal number is passed
// over. Null means that no item in this subtree matches.
ThemeItem* find (ThemeItem& item, ThemeItem::Kind kind, int id)
{
    if (item.getKind() == kind && item.getId() == id)
        return &item;

    for (const auto& child : item.getChildren())
        if (auto* found = find (*child, kind, id))
            return found;

    return nullptr;
}
} // namespace

ThemeItem& getThemeTree()
{
    // Built by the first call and kept until the program ends; later calls return the same tree,
    // so references to its items stay valid between calls. The language makes this initialisation
    // happen once even with concurrent first calls.
    static const std::unique_ptr<ThemeItem> tree = buildTree();
    return *tree;
}

ThemeItem* findThemeItem (const ColorRef& ref)
{
    // Any reference that is not a palette one is looked up as an element colour. The result is
    // null when the tree has no item with that id, so callers must check it.
    return find (getThemeTree(), isPaletteRef (ref) ? ThemeItem::paletteColour : ThemeItem::elementColour, getRefId (ref));
}
} // namespace zq::View::Presentation::Themes::Palettor
