/*
 * Keeps a button's images, colours and settings and passes them to the look-and-feel at paint
 * time, drawing nothing itself. A preset number sets text, icons or colours in one go; icons come
 * from the image cache and are copied, so each button can recolour its own when its state changes.
 * Presses in the menu area of a menu button are held back from the framework's click handling,
 * while ordinary clicks end in internalClickCallback. A preset writes only the settings it names,
 * so values from an earlier one stay: 20 followed by 1 keeps the corner radius at 0.
 */
#include "Button.h"

#include "ButtonAccessibilityHandler.h"
#include "ButtonIcons.h"

#include <zq/view/localization/AppLocalizer.h>
#include <zq/view/presentation/ImageCache.h>
#include <zq/view/presentation/ZDNSharedLookAndFeel.h>

namespace zq::View::Components
{
namespace
{
// Element colours of the colour scheme used by preset 19.
constexpr int underlinedForegroundElementId = 2029;
constexpr int underlinedOnForegroundElementId = 2026;

// Reads the scheme in force at the time of the call. Preset 19 stores the result on the button, so
// a later change of scheme does not reach it.
juce::Colour schemeColour (int id)
{
    return Presentation::GetLookAndFeel().getCurrentColourScheme().getUIColour (id);
}
} // namespace

Button::Button (int styleIdToKeep) :
    juce::Button ({}),
    styleId (styleIdToKeep)
{
}

// The argument's type picks the constructor: Button (7) keeps 7 as a style id, while Button (7u)
// applies preset 7 and shows the OK text.
Button::Button (unsigned presetType) :
    Button (defaultStyleId)
{
    setType (presetType);
}

Button::~Button() = default;

//==============================================================================
void Button::setType (unsigned newType)
{
    // Applying the same preset again does not refresh the colours or texts it took the first time.
    if (newType == type)
        return;

    // The type has to be stored before the preset runs, because setImageForState reads it. Going
    // from the switch (17) to preset 1 with the old type still in place would drop the plus icon.
    type = newType;
    applyPreset (newType);
    repaint();
}

void Button::applyPreset (unsigned preset)
{
    using namespace ButtonIcons;

    // The chevron and arrow toggles (12 to 16) take their colours from the parent's look-and-feel,
    // swapped, on a transparent face.
    const auto applySidebarToggle = [this] (Icon off, Icon on) {
        setClickingTogglesState (true);
        horizontalContent = 1;
        setIcons (off.data, off.size, on.data, on.size);

        // A button built directly with one of these presets has no parent yet, so it takes its
        // colours from the default look-and-feel and keeps them after it is added to a parent.
        auto& source = getParentComponent() != nullptr ? getParentComponent()->getLookAndFeel()
                                                       : juce::LookAndFeel::getDefaultLookAndFeel();
        const auto foreground = source.findColour (foregroundColourId);
        const auto onForeground = source.findColour (onForegroundColourId);
        setColour (onForegroundColourId, foreground);
        setColour (foregroundColourId, onForeground);
        setColour (faceColourId, juce::Colours::transparentBlack);
        setColour (onFaceColourId, juce::Colours::transparentBlack);
    };

    const auto applyIcon = [this] (Icon icon) { setIconSvg (icon.data, icon.size); };

    switch (preset)
    {
        case 1: applyIcon (plus()); break;
        case 2: applyIcon (document()); break;
        case 3: applyIcon (folder()); break;
        case 4: applyIcon (trash()); break;
        case 5: applyIcon (cross()); break;
        case okType: setButtonText (Localization::GetLocalizedString (Localization::CommonText::ok)); break;
        case cancelType: setButtonText (Localization::GetLocalizedString (Localization::CommonText::cancel)); break;
        case helpType: setButtonText (Localization::GetLocalizedString (Localization::CommonText::help)); break;
        case signInType: setButtonText ("Sign In"); break;

        case 11:
        {
            setClickingTogglesState (true);
            setIcons (chevronRight().data, chevronRight().size, chevronDown().data, chevronDown().size);
            iconSize = 10.0f;

            // Copying the look-and-feel's colours onto the button pins them: findColour prefers a
            // component's own colours, so a later change of look-and-feel leaves these as they
            // are.
            auto& own = getLookAndFeel();
            setColour (onForegroundColourId, own.findColour (onForegroundColourId));
            setColour (foregroundColourId, own.findColour (foregroundColourId));
            setColour (onFaceColourId, juce::Colours::transparentBlack);
            setColour (faceColourId, juce::Colours::transparentBlack);
            break;
        }

        case 12: applySidebarToggle (chevronLeft(), chevronRight()); break;
        case 13: applySidebarToggle (chevronRight(), chevronLeft()); break;
        case 14: applySidebarToggle (chevronUp(), chevronDown()); break;
        case 15: applySidebarToggle (expandHorizontally(), collapseHorizontally()); break;
        case 16: applySidebarToggle (expandVertically(), collapseVertically()); break;
        case switchType: setClickingTogglesState (true); break;
        case 18: applyIcon (threeDots()); break;

        case 19:
            setColour (onForegroundColourId, schemeColour (underlinedForegroundElementId));
            setColour (foregroundColourId, schemeColour (underlinedOnForegroundElementId));
            setColour (onFaceColourId, juce::Colours::transparentBlack);
            setColour (faceColourId, juce::Colours::transparentBlack);
            cornerRadius = 0.0f;
            break;

        case 20:
            applyIcon (windowClose());
            applyWindowButtonSettings();
            break;

        case 21:
            applyIcon (windowMinimise());
            applyWindowButtonSettings();
            break;

        case 22:
            setIcons (windowMaximise().data, windowMaximise().size, windowRestore().data, windowRestore().size);
            applyWindowButtonSettings();
            break;

        default:
            // 6 and anything outside 1 to 22 only record the type.
            break;
    }
}

void Button::applyWindowButtonSettings()
{
    // The icon scales with the button here instead of keeping iconSize. On a 40 by 20 button the
    // ratio gives a padding of 0.175 * 20 = 3.5 pixels, as long as no padding in pixels is set.
    cornerRadius = 0.0f;
    paddingRatio = 0.175f;
    fixedIconSize = false;
    repaint();
    setClickingTogglesState (true);
}

void Button::setIcons (const char* offSvg, size_t offSize, const char* onSvg, size_t onSize)
{
    // The cache gets the icon's own pointer and length, which stay valid because the icon texts
    // are static arrays.
    auto* cache = Presentation::ImageCache::getInstance();
    setImageForState (offImageIndex, cache->getColouredDrawable (offSvg, offSize));
    setImageForState (onImageIndex, cache->getColouredDrawable (onSvg, onSize));
}

//==============================================================================
void Button::setIconSvg (const char* svg, size_t size)
{
    setImage (Presentation::ImageCache::getInstance()->getColouredDrawable (svg, size));
}

void Button::setImage (std::shared_ptr<juce::Drawable> drawable)
{
    setImageForState (offImageIndex, std::move (drawable));
}

int Button::storageIndex (int index) noexcept
{
    // Both indexes share place 2, so place 4 of the array stays empty.
    return index == 4 ? onImageIndex : index;
}

void Button::setImageForState (int index, std::shared_ptr<juce::Drawable> drawable)
{
    if (type == switchType || index < 0 || index >= numImageIndexes)
        return;

    auto& stored = images[(size_t) storageIndex (index)];

    // What is stored is a copy, so in normal use the pointers match only when both are null.
    // Passing the same shared drawable twice copies it again, and the new copy starts with the
    // source's colours.
    if (drawable.get() == stored.get())
        return;

    // The button keeps its own copy, so recolouring it never touches a shared drawable.
    if (drawable != nullptr)
        stored = drawable->createCopy();

    repaint();
}

juce::Drawable* Button::getImage (int index) const noexcept
{
    if (index < 0 || index >= numImageIndexes)
        return nullptr;

    return images[(size_t) storageIndex (index)].get();
}

juce::Drawable* Button::getImageToShow() const noexcept
{
    if (getToggleState())
        if (auto* onImage = getImage (onImageIndex))
            return onImage;

    return getImage (offImageIndex);
}

void Button::setPadding (std::optional<float> newPadding)
{
    padding = newPadding;
    // This also drops the 0.175 of the window button presets, so a ratio that should last has to
    // be set after this call.
    paddingRatio = defaultPaddingRatio;
    repaint();
}

//==============================================================================
juce::Rectangle<float> Button::getCornerIndicatorBounds() const
{
    if (kind != menuButtonKind)
        return {};

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    // For a 100 by 30 button the square starts at 100 - 5 - 1 = 94 across and 30 - 5 - 1 = 24
    // down, and ends at 99 and 29. Below 5 pixels the square shrinks to the button's side.
    const auto w = juce::jmin (width, 5.0f);
    const auto h = juce::jmin (height, 5.0f);
    return { width - w - 1.0f, height - h - 1.0f, w, h };
}

bool Button::isInMenuArea (const juce::MouseEvent& e) const
{
    if (kind != menuButtonKind)
        return false;

    // The framework keeps the released button in the modifiers of a mouse-up event, so a right
    // click is recognised on release as well as on the press.
    if (e.mods.isRightButtonDown())
        return true;

    // Left and top edges belong to the square, right and bottom edges do not.
    return getCornerIndicatorBounds().contains (e.mouseDownPosition.roundToInt().toFloat());
}

void Button::mouseDown (const juce::MouseEvent& e)
{
    if (isInMenuArea (e))
    {
        // The keyboard focus that the press took has already shown the button pressed.
        setState (buttonOver);
        return;
    }

    juce::Button::mouseDown (e);
}

void Button::mouseDrag (const juce::MouseEvent& e)
{
    // A press the button ignored stays ignored while it moves.
    if (isInMenuArea (e))
        return;

    juce::Button::mouseDrag (e);
}

void Button::mouseUp (const juce::MouseEvent& e)
{
    // The test uses the position of the press, not of the release: a press in the square that is
    // let go elsewhere still opens the menu, and a press outside it never does with the left
    // button. After onMenuClick the framework does not see the release, so no click follows.
    if (isInMenuArea (e) && onMenuClick != nullptr)
    {
        onMenuClick();
        return;
    }

    juce::Button::mouseUp (e);
}

void Button::internalClickCallback (const juce::ModifierKeys& modifiers)
{
    // Stored before the framework runs, so that listeners called from there can already read the
    // modifiers of this click.
    lastClickModifiers = modifiers;

    // A listener may delete the button.
    const juce::Component::SafePointer<Button> alive (this);
    // When clicking toggles the button, the new toggle state is set in here, so
    // onClickWithModifiers sees the state after the click.
    juce::Button::internalClickCallback (modifiers);

    if (alive != nullptr && onClickWithModifiers != nullptr)
        onClickWithModifiers (modifiers);
}

//==============================================================================
void Button::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The look-and-feel in effect (own, an ancestor's or the desktop default), else the shared one,
    // which throws when the desktop default is of another class.
    auto* methods = dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr)
        methods = &Presentation::GetLookAndFeel();

    methods->drawZQButtonBackground (g, *this, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    methods->drawZQButtonContent (g, *this, getImageToShow(), getButtonText());
}

void Button::buttonStateChanged()
{
    auto* image = getImageToShow();

    if (image == nullptr)
        return;

    // A colour that was never set has the ARGB value 0 and counts as black, the colour in which
    // the built-in icons are drawn.
    const auto colourOrBlack = [] (juce::Colour colour) { return colour.getARGB() == 0 ? juce::Colours::black : colour; };
    const auto on = getToggleState() ? 1u : 0u;
    const auto current = colourOrBlack (stateImageColours[on]);
    const auto other = colourOrBlack (stateImageColours[1u - on]);

    // replaceColour returns false when it changed nothing. A fresh copy of a built-in icon is
    // still black, so black is tried next.
    if (! image->replaceColour (current, other))
        image->replaceColour (juce::Colours::black, other);
}

void Button::colourChanged()
{
    // The framework calls this from setColour, so the colours set by a preset show without a
    // further repaint.
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> Button::createAccessibilityHandler()
{
    // The role follows kind, not the toggling setting: the switch preset with kind 0 is reported
    // as a plain button.
    return std::make_unique<ButtonAccessibilityHandler> (*this, kind == 1 ? juce::AccessibilityRole::toggleButton
                                                                          : juce::AccessibilityRole::button);
}
} // namespace zq::View::Components
