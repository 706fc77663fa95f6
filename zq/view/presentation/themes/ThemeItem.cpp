/*
 * Carries the colour actions that theme items share. An item stores no colour here: setColour()
 * uses the kind to pick a ColorScheme setter, passes the id and returns whether anything changed.
 * Reset, swap and paste call notifyChanged() only after such a change, and a view, when given, is
 * asked to refresh. Blinking runs in a heap object that lives on its own timer, and the context
 * menu binds the actions to callbacks.
 */
#include "ThemeItem.h"

#include "ColorScheme.h"

namespace zq::View::Presentation::Themes::Palettor
{
namespace
{
/**
        Flashes an item white and black on the message thread's timer, then puts its colour back.
        Deletes itself when done.
    */
class Blinker : private juce::Timer
{
public:
    Blinker (ThemeItem& itemToUse, ThemeItemView* viewToUse) :
        item (itemToUse),
        view (viewToUse),
        before (item.getCurrentColour())
    {
        // The first flash is shown at once; the timer alone would delay it by 50 ms.
        step();
        startTimer (50);
    }

private:
    void timerCallback() override { step(); }

    void step()
    {
        // Counts 0 to 3 give white, black, white, black at about 0, 50, 100 and 150 ms; the fifth
        // step, near 200 ms, ends the blinking.
        if (flashes < 4)
        {
            item.setColour (flashes % 2 == 0 ? juce::Colours::white : juce::Colours::black, false);
            ++flashes;
            refresh();
            return;
        }

        stopTimer();

        if (before.has_value() && *before == juce::Colours::black)
        {
            item.reset();
            ColorScheme::getInstance().buildDefaultRules();
        }

        item.setColour (before, false);
        item.notifyChanged();
        // Must stay the last statement, since no member may be touched afterwards; timerCallback()
        // does nothing more once step() returns. The object therefore has to come from new.
        delete this;
    }

    void refresh()
    {
        if (view != nullptr)
            view->refresh();
    }

    ThemeItem& item;
    // Weak because the view can be destroyed between two timer ticks; refresh() then finds null
    // and skips it.
    juce::WeakReference<ThemeItemView> view;
    // Initialised from item, so it must be declared after it. It is read before the constructor's
    // first step() overwrites the colour.
    const std::optional<juce::Colour> before;
    int flashes = 0;
};
} // namespace

ThemeItem::ThemeItem (Kind kindToUse, int idToUse, std::string nameToUse, std::string descriptionToUse, std::uint64_t flagsToUse) :
    kind (kindToUse),
    id (idToUse),
    name (std::move (nameToUse)),
    description (std::move (descriptionToUse)),
    flags (flagsToUse)
{
}

ThemeItem::~ThemeItem() = default;

bool ThemeItem::reset()
{
    // An empty colour asks the scheme for the default.
    const auto changed = setColour (std::nullopt, true);

    if (changed)
        notifyChanged();

    return changed;
}

bool ThemeItem::setColour (std::optional<juce::Colour> colour, bool notify)
{
    auto& scheme = ColorScheme::getInstance();

    switch (kind)
    {
        case paletteColour: return scheme.setPaletteColor (id, colour, notify);
        case elementColour: return scheme.setElementColor (id, colour, notify);
        // A group has no colour of its own, so it leaves the switch and reports no change.
        case group: break;
    }

    return false;
}

void ThemeItem::notifyChanged()
{
    notifyListeners ({ this, ThemeItemNotificationHint::colourChanged, {} }, Immediate);
}

void ThemeItem::swapWithSibling (ThemeItemView* view)
{
    if (parent == nullptr)
        return;

    auto& siblings = parent->children;

    if (siblings.size() >= 2)
    {
        auto& first = *siblings[0];
        auto& second = *siblings[1];
        // Both colours are read before either is written. With red and blue, writing blue to the
        // first and only then reading it would leave both blue.
        const auto firstColour = first.getCurrentColour();
        const auto secondColour = second.getCurrentColour();

        if (first.setColour (secondColour, true))
            first.notifyChanged();

        if (second.setColour (firstColour, true))
            second.notifyChanged();
    }

    if (view != nullptr)
        view->refresh();
}

void ThemeItem::blink (ThemeItemView* view)
{
    new Blinker (*this, view);
}

void ThemeItem::addContextMenuItems (juce::PopupMenu& menu, ThemeItemView& view)
{
    // The menu entry may be chosen after the view is gone, so the callbacks hold a weak reference
    // and get null in that case.
    juce::WeakReference<ThemeItemView> target (&view);

    menu.addItem ("Edit Color...", [this, target] {
        if (auto* v = target.get())
            v->editItem (*this);
    });
    menu.addItem ("Copy Color", getCurrentColour().has_value(), false, [this] { copyToClipboard(); });
    menu.addItem ("Paste Color", kind != group, false, [this, target] { pasteFromClipboard (target.get()); });
    menu.addItem ("Swap Colors", parent != nullptr, false, [this, target] { swapWithSibling (target.get()); });
    menu.addItem ("Show Details...", [this, target] {
        if (auto* v = target.get())
            v->showItem (*this);
    });
    menu.addItem ("Blink", kind != group, false, [this, target] { blink (target.get()); });
}

juce::String ThemeItem::toClipboardText (juce::Colour colour)
{
    // Widening the unsigned 32-bit value keeps it non-negative. Leading zeros vanish: 0x0f102030
    // becomes "f102030".
    return juce::String::toHexString (static_cast<juce::int64> (colour.getARGB()));
}

std::optional<juce::Colour> ThemeItem::fromClipboardText (const juce::String& text)
{
    const auto trimmed = text.trim();

    // Shorter texts must pass because toClipboardText() drops leading zeros: "f102030" reads back
    // as 0x0f102030. More than eight digits would not fit 32 bits, and a "#" or "0x" prefix is
    // rejected.
    if (trimmed.isEmpty() || trimmed.length() > 8 || ! trimmed.containsOnly ("0123456789abcdefABCDEF"))
        return std::nullopt;

    return juce::Colour (static_cast<juce::uint32> (trimmed.getHexValue32()));
}

void ThemeItem::copyToClipboard() const
{
    if (const auto colour = getCurrentColour())
        juce::SystemClipboard::copyTextToClipboard (toClipboardText (*colour));
}

void ThemeItem::pasteFromClipboard (ThemeItemView* view)
{
    const auto colour = fromClipboardText (juce::SystemClipboard::getTextFromClipboard());

    if (colour.has_value() && setColour (colour, true))
    {
        notifyChanged();

        if (view != nullptr)
            view->refresh();
    }
}

ThemeItem& ThemeItem::add (std::unique_ptr<ThemeItem> child)
{
    child->parent = this;
    child->attached = true;
    children.push_back (std::move (child));
    // The reference stays valid when the vector grows, as only the owning pointers move, not the
    // items.
    return *children.back();
}
} // namespace zq::View::Presentation::Themes::Palettor
