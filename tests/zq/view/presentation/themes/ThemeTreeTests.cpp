/*
 * Checks the palettor theme tree against the process-wide colour scheme: which items exist, under
 * which names, parents and flags, and how a change to an item reaches the scheme, the item's
 * listeners and a view. Leaves are looked up by a palette or element reference, acted on, and then
 * compared with what ColorScheme reports. Tree and scheme outlive a single test, so the tests that
 * change colours hold a SchemeReset, and the expected starting colours are the scheme's defaults.
 */
#include <zq/view/presentation/themes/ColorScheme.h>
#include <zq/view/presentation/themes/GroupThemeItem.h>
#include <zq/view/presentation/themes/ThemeTree.h>

#include <gtest/gtest.h>

#include <functional>

namespace themes = zq::View::Presentation::Themes;
namespace palettor = zq::View::Presentation::Themes::Palettor;

namespace
{
/** Puts the process-wide scheme back to its defaults when a test ends. */
struct SchemeReset
{
    // A destructor does this because a failed ASSERT returns from the test at once and would skip
    // a reset written as its last statement.
    ~SchemeReset() { themes::ColorScheme::getInstance().resetToDefaults(); }
};

// Counts the notifications of the items it is added to and fails the test when one carries another
// hint than colourChanged.
class ItemListener : public zq::Utils::UIListener<palettor::ThemeItemNotificationHint>
{
public:
    void handleNotification (const zq::Utils::Notification<palettor::ThemeItemNotificationHint>& n) override
    {
        EXPECT_EQ (n.hint, palettor::ThemeItemNotificationHint::colourChanged);
        ++count;
    }

    int count = 0;
};

// Counts what items ask of a view. The onRefresh hook lets a test read the scheme at the moment of
// a refresh, which matters when the colour changes again soon after.
class View : public palettor::ThemeItemView
{
public:
    void editItem (palettor::ThemeItem&) override { ++edits; }
    void showItem (palettor::ThemeItem&) override { ++shows; }
    void refresh() override
    {
        ++refreshes;

        // The hook is optional, and calling an empty std::function would throw.
        if (onRefresh)
            onRefresh();
    }

    int edits = 0, shows = 0, refreshes = 0;
    std::function<void()> onRefresh;
};

// Counts the item itself and everything below it, so a leaf gives 1.
int countItems (const palettor::ThemeItem& item)
{
    auto n = 1;

    for (const auto& child : item.getChildren())
        n += countItems (*child);

    return n;
}
} // namespace

TEST (ThemeTree, ShapeNamesAndFlags)
{
    auto& root = palettor::getThemeTree();
    EXPECT_EQ (&root, &palettor::getThemeTree());
    EXPECT_EQ (root.getName(), "Theme");
    EXPECT_EQ (root.getFlags(), 0x40000u);
    EXPECT_EQ (root.getKind(), palettor::ThemeItem::group);
    EXPECT_EQ (root.getParent(), nullptr);
    ASSERT_EQ (root.getChildren().size(), 2u);
    EXPECT_EQ (root.getChildren()[0]->getName(), "Palette");
    EXPECT_EQ (root.getChildren()[1]->getName(), "Interface");
    EXPECT_EQ (root.getChildren()[1]->getChildren().size(), 5u);
    EXPECT_TRUE (root.getDescription().find ("Select a theme item to begin.") != std::string::npos);

    struct Row
    {
        themes::ColorRef ref;
        const char* name;
        const char* parent;
        std::uint64_t flags;
    };

    // Three parents have a "Background" here, so a name alone does not identify an item; the
    // reference does. Flags are compared as whole values, so an additional bit fails too: the
    // palette backgrounds have 0x1, the one of Buttons 0x11.
    const Row rows[] = {
        { themes::paletteRef (10000), "Background", "Surface 1", 0x1 },
        { themes::paletteRef (10007), "Foreground", "Surface 4", 0x2 },
        { themes::paletteRef (10008), "Background", "Accent", 0x1 },
        { themes::elementRef (4003), "Logo Icon", "", 0x8000a },
        { themes::elementRef (4004), "Logo Text", "", 0x80006 },
        { themes::elementRef (4011), "Background", "Buttons", 0x11 },
        { themes::elementRef (4012), "Foreground", "Buttons", 0x12 },
        { themes::elementRef (4038), "Grid", "Clips View", 0x2 },
        { themes::elementRef (4041), "Grid", "Note Grid", 0x80002 },
        { themes::elementRef (4025), "Color 1", "Data", 0x0 },
        { themes::elementRef (4027), "Color 3", "Data", 0x80002 },
        { themes::elementRef (4036), "Color 12", "Data", 0x0 },
    };

    for (const auto& row : rows)
    {
        const auto* item = palettor::findThemeItem (row.ref);
        // Stops the test here, since the lines below go through the pointer.
        ASSERT_NE (item, nullptr) << row.name;
        EXPECT_EQ (item->getName(), row.name);
        // An empty parent name in a row means a parent without a name, not a missing parent; the
        // two logo items have one.
        EXPECT_EQ (item->getParent()->getName(), row.parent);
        EXPECT_EQ (item->getFlags(), row.flags) << row.name;
        EXPECT_TRUE (item->isAttached());
        EXPECT_EQ (item->getDisplayTexts(), (std::pair<std::string, std::string> {}));
    }

    // Palette and element numbers are separate ranges: 4011 was found above as an element and
    // 10000 as a palette colour, but neither is found through the other kind of reference.
    EXPECT_EQ (palettor::findThemeItem (themes::paletteRef (4011)), nullptr);
    EXPECT_EQ (palettor::findThemeItem (themes::elementRef (10000)), nullptr);
    EXPECT_EQ (palettor::findThemeItem (themes::elementRef (2000)), nullptr);

    // Groups number themselves from one counter, in the order they were made.
    const auto& paletteGroup = *root.getChildren()[0];
    // Only a lower bound and the order are checked, not exact numbers. The root was numbered
    // before the palette group, and the next free number lies above both.
    EXPECT_GE (root.getId(), 524457);
    EXPECT_GT (paletteGroup.getId(), root.getId());
    EXPECT_GT (palettor::GroupThemeItem::peekNextGroupId(), paletteGroup.getId());
    EXPECT_GT (countItems (root), 69);
}

TEST (ThemeTree, LeavesSetResetAndReportTheSchemeColours)
{
    SchemeReset reset;
    auto& scheme = themes::ColorScheme::getInstance();
    auto* accent = palettor::findThemeItem (themes::paletteRef (10008));
    auto* buttons = palettor::findThemeItem (themes::elementRef (4011));
    ASSERT_NE (accent, nullptr);
    ASSERT_NE (buttons, nullptr);

    ItemListener listener;
    // Added before the first change, so the count further down covers the setColour call and the
    // reset of the whole tree together: one notification in all.
    accent->addListener (&listener);

    EXPECT_EQ (accent->getCurrentColour(), juce::Colour (0xff33affe));
    EXPECT_FALSE (accent->isModified());
    EXPECT_TRUE (accent->setColour (juce::Colours::red, true));
    // A changed leaf also makes its group and the root count as modified.
    EXPECT_TRUE (accent->isModified());
    EXPECT_TRUE (accent->getParent()->isModified());
    EXPECT_TRUE (palettor::getThemeTree().isModified());
    EXPECT_EQ (scheme.getPaletteColor (10008), juce::Colours::red);

    // Resetting the root reaches the leaves below it. The result tells whether anything was
    // changed back, so the second call, with nothing left to undo, gives false.
    EXPECT_TRUE (palettor::getThemeTree().reset());
    EXPECT_FALSE (accent->isModified());
    EXPECT_EQ (listener.count, 1);
    EXPECT_FALSE (palettor::getThemeTree().reset());

    // An element override takes the item's flags.
    EXPECT_TRUE (buttons->setColour (juce::Colours::red, false));
    EXPECT_TRUE (buttons->isModified());
    // The 0x11 is the flags value of the Buttons background in the tree. at() throws if setColour
    // stored no override, which fails the test as well.
    EXPECT_EQ (scheme.getSettings().overrides.at (4011).flags, 0x11u);
    EXPECT_TRUE (buttons->reset());
    EXPECT_FALSE (buttons->isModified());

    // Groups have no colour of their own.
    auto& root = palettor::getThemeTree();
    EXPECT_FALSE (root.getCurrentColour().has_value());
    EXPECT_FALSE (root.setColour (juce::Colours::red, true));
}

TEST (ThemeTree, ClipboardTextIsLowerCaseHexWithoutLeadingZeros)
{
    EXPECT_EQ (palettor::ThemeItem::toClipboardText (juce::Colour (0xff33affe)), "ff33affe");
    // An alpha of zero is not padded, so 0x000000ff becomes "ff" and not "000000ff"; a value of
    // zero still gives one digit.
    EXPECT_EQ (palettor::ThemeItem::toClipboardText (juce::Colour (0x000000ff)), "ff");
    EXPECT_EQ (palettor::ThemeItem::toClipboardText (juce::Colour (0x00000000)), "0");

    EXPECT_EQ (palettor::ThemeItem::fromClipboardText ("ff33affe"), juce::Colour (0xff33affe));
    // Upper case and white space around the digits are accepted. Short text fills the low bits, so
    // "ff" is blue with alpha 0, the reverse of the writing above.
    EXPECT_EQ (palettor::ThemeItem::fromClipboardText (" FF33AFFE\n"), juce::Colour (0xff33affe));
    EXPECT_EQ (palettor::ThemeItem::fromClipboardText ("ff"), juce::Colour (0x000000ff));

    // Refused are an empty text, other characters, a leading #, nine digits (more than 32 bits)
    // and a space between digits.
    for (const auto* text : { "", "xyz", "#ff33affe", "1ff33affe", "ff 33" })
        EXPECT_FALSE (palettor::ThemeItem::fromClipboardText (text).has_value()) << text;
}

TEST (ThemeTree, SwapExchangesTheColoursOfTheParentsFirstTwoChildren)
{
    SchemeReset reset;
    auto* foreground = palettor::findThemeItem (themes::paletteRef (10001));
    ASSERT_NE (foreground, nullptr);
    View view;
    ItemListener listener;
    foreground->addListener (&listener);

    foreground->swapWithSibling (&view);

    auto& scheme = themes::ColorScheme::getInstance();
    // The two colours have traded places: 10000 now has the light one and 10001 the dark one. The
    // swap was started from the second child, and its listener and the view each hear of it once.
    EXPECT_EQ (scheme.getPaletteColor (10000).getARGB(), 0xffbdbdbdu);
    EXPECT_EQ (scheme.getPaletteColor (10001).getARGB(), 0xff242424u);
    EXPECT_EQ (listener.count, 1);
    EXPECT_EQ (view.refreshes, 1);

    // The root has no parent: nothing happens.
    palettor::getThemeTree().swapWithSibling (&view);
    EXPECT_EQ (view.refreshes, 1);
}

TEST (ThemeTree, BlinkFlashesOnATimerAndRestoresTheColour)
{
    SchemeReset reset;
    auto& scheme = themes::ColorScheme::getInstance();
    auto* accent = palettor::findThemeItem (themes::paletteRef (10008));
    ASSERT_NE (accent, nullptr);

    View view;
    std::vector<std::uint32_t> seen;
    // Samples the scheme at each refresh, because the colours shown during the blink are gone once
    // it ends.
    view.onRefresh = [&] { seen.push_back (scheme.getPaletteColor (10008).getARGB()); };
    ItemListener listener;
    accent->addListener (&listener);

    accent->blink (&view);
    // The first flash is at once; the rest come from the message loop, not from a sleep.
    EXPECT_EQ (view.refreshes, 1);

    // The notification marks the end of the blink. The timer needs a running message loop, so
    // messages are dispatched in slices of 10 ms until it arrives.
    while (listener.count == 0)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // Two flashes of white and black give four refreshes. The return to the default colour is
    // visible in the scheme on the next line but not among the samples.
    EXPECT_EQ (seen, (std::vector<std::uint32_t> { 0xffffffff, 0xff000000, 0xffffffff, 0xff000000 }));
    EXPECT_EQ (scheme.getPaletteColor (10008).getARGB(), 0xff33affeu);
    EXPECT_EQ (listener.count, 1);
}

TEST (ThemeTree, ContextMenuActionsReachTheView)
{
    SchemeReset reset;
    auto* accent = palettor::findThemeItem (themes::paletteRef (10008));
    ASSERT_NE (accent, nullptr);
    View view;
    juce::PopupMenu menu;
    accent->addContextMenuItems (menu, view);
    EXPECT_EQ (menu.getNumItems(), 6);

    // Collecting the callbacks lets the test run menu entries without showing the menu.
    std::vector<std::function<void()>> actions;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        actions.push_back (it.getItem().action);

    ASSERT_EQ (actions.size(), 6u);
    // Entries are picked by position: the first one edits and the fifth one shows. An entry
    // inserted before them shifts these numbers.
    actions[0]();
    actions[4]();
    EXPECT_EQ (view.edits, 1);
    EXPECT_EQ (view.shows, 1);
}
