#pragma once

#include "ColorRule.h"
#include "ThemeItemNotificationHint.h"
#include "ThemeItemView.h"

#include <zq/utils/Broadcaster.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zq::View::Presentation::Themes::Palettor
{
/**
    One item of the theme-colour tree: a group, a palette colour or an element colour of the
    colour scheme. Items own their children. Message thread only.

    Flags: 0x1 background, 0x2 foreground, 0x4 text, 0x8 icon, 0x10 a default that depends on the
    scheme's optionA; 0x80000, 0x40000 and 0x10000 are display marks.
*/
class ThemeItem : public zq::Utils::Broadcaster<ThemeItemNotificationHint>
{
public:
    /** What an item stands for. */
    enum Kind : int
    {
        group = 0,
        paletteColour = 1,
        elementColour = 2
    };

    ~ThemeItem() override;

    /** The item's colour now; empty for groups. */
    [[nodiscard]] virtual std::optional<juce::Colour> getCurrentColour() const { return std::nullopt; }

    /** Back to the default colour (a group resets every child); true when anything changed. */
    virtual bool reset();

    /** True when the colour (or, for a group, any child's) differs from its default. */
    [[nodiscard]] virtual bool isModified() const = 0;

    /** Extra display texts of the item; none for every kind here. */
    [[nodiscard]] virtual std::pair<std::string, std::string> getDisplayTexts() const { return {}; }

    /** Sets the colour in the scheme (empty: its default); groups do nothing. True on a change. */
    bool setColour (std::optional<juce::Colour> colour, bool notify);

    /** Tells the item's listeners at once that its colour changed. */
    void notifyChanged();

    /** When the item has a parent, exchanges the colours of the parent's first two children. */
    void swapWithSibling (ThemeItemView* view);

    /** Flashes the item white and black (on a timer), then restores its colour. */
    void blink (ThemeItemView* view);

    /** Adds the item's colour actions to a menu; they refer to the given view. */
    void addContextMenuItems (juce::PopupMenu& menu, ThemeItemView& view);

    [[nodiscard]] Kind getKind() const noexcept { return kind; }
    [[nodiscard]] int getId() const noexcept { return id; }
    [[nodiscard]] const std::string& getName() const noexcept { return name; }
    [[nodiscard]] const std::string& getDescription() const noexcept { return description; }
    [[nodiscard]] std::uint64_t getFlags() const noexcept { return flags; }
    [[nodiscard]] ThemeItem* getParent() const noexcept { return parent; }
    [[nodiscard]] bool isAttached() const noexcept { return attached; }
    [[nodiscard]] const std::vector<std::unique_ptr<ThemeItem>>& getChildren() const noexcept { return children; }

    /** The colour as the clipboard carries it: lower-case hexadecimal ARGB without leading zeros. */
    [[nodiscard]] static juce::String toClipboardText (juce::Colour colour);

    /** A colour from clipboard text (hexadecimal ARGB); empty when the text is not one. */
    [[nodiscard]] static std::optional<juce::Colour> fromClipboardText (const juce::String& text);

protected:
    ThemeItem (Kind kindToUse, int idToUse, std::string nameToUse, std::string descriptionToUse, std::uint64_t flagsToUse);

    /** Adopts a child. */
    ThemeItem& add (std::unique_ptr<ThemeItem> child);

private:
    void copyToClipboard() const;
    void pasteFromClipboard (ThemeItemView* view);

    Kind kind;
    int id;
    std::string name;
    std::string description;
    std::uint64_t flags;
    ThemeItem* parent = nullptr;
    bool attached = false;
    std::vector<std::unique_ptr<ThemeItem>> children;

    JUCE_DECLARE_NON_COPYABLE (ThemeItem)
};
} // namespace zq::View::Presentation::Themes::Palettor
