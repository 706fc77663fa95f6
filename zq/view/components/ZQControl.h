#pragma once

#include "IZQControl.h"

#include <zq/view/presentation/ControlType.h>

#include <map>

namespace zq::View::Components
{
/**
    The data part of a control of the in-house control family: style kind, int property, icons
    and texts by control state, font id (4) and justification (36, centred). On its own it has no
    component: its state is normal (0x81), its area empty and its corner mask 0. ZQControlT joins
    it with a framework component. Message thread only.
*/
class ZQControl : public virtual IZQControl
{
public:
    ZQControl() = default;
    ~ZQControl() override = default;

    /** A control without a type of its own. */
    [[nodiscard]] int getControlType() const override { return Presentation::ControlType::plain; }

    [[nodiscard]] std::optional<int> getStyleKind() const override { return controlStyleKind; }
    void setStyleKind (std::optional<int> kind) override { controlStyleKind = kind; }

    [[nodiscard]] int getStyleKindNumber() const override { return getStyleKind().value_or (0); }
    [[nodiscard]] int getControlState() const override;
    [[nodiscard]] juce::Rectangle<float> getControlArea() const override { return {}; }
    [[nodiscard]] const juce::Component* getControlComponent() const override { return nullptr; }

    [[nodiscard]] bool isControlEnabled() const override { return true; }
    [[nodiscard]] juce::Rectangle<float> getIconArea() const override { return {}; }
    [[nodiscard]] juce::Colour getControlColour() const override { return juce::Colours::transparentBlack; }

    /** 0 at first. */
    [[nodiscard]] int getIntProperty() const override { return intProperty; }
    void setIntProperty (int value) override { intProperty = value; }

    [[nodiscard]] std::shared_ptr<juce::Drawable> getIcon (int state) const override;
    void setIconForState (int state, std::shared_ptr<juce::Drawable> icon) override;
    void setIconForState (int state, const void* svgText, std::size_t size) override;
    void setDefaultIcon (std::shared_ptr<juce::Drawable> icon) override;
    void setDefaultIcon (const void* svgText, std::size_t size) override;
    void setDefaultIcon (const std::string& svgText) override;

    [[nodiscard]] std::string getControlText (int state) const override;
    void setControlTextForState (int state, const std::string& text) override;
    void setControlText (const std::string& text) override;

    [[nodiscard]] int getCornerMask() const override { return 0; }

    [[nodiscard]] std::string getControlCaption (int state) const override;
    void setControlCaptionForState (int state, const std::string& caption) override;
    void setControlCaption (const std::string& caption) override;

    /** All zero. */
    [[nodiscard]] juce::BorderSize<int> getControlPadding() const override { return {}; }

    [[nodiscard]] int getFontId() const override { return fontId; }
    void setFontId (int newFontId) override { fontId = newFontId; }

    [[nodiscard]] int getControlJustification() const override { return justification; }
    void setControlJustification (int flags) override { justification = flags; }

    /** The entry of a map for a control state: exact, low six bits, state 1; null when none matches. */
    template <typename Value>
    [[nodiscard]] static const Value* findForState (const std::map<int, Value>& entries, int state)
    {
        for (const auto key : { state, state & 0x3f, 1 })
            if (const auto found = entries.find (key); found != entries.end())
                return &found->second;

        return nullptr;
    }

private:
    std::optional<int> controlStyleKind;
    int intProperty = 0;
    std::shared_ptr<juce::Drawable> defaultIcon;
    std::map<int, std::shared_ptr<juce::Drawable>> iconsByState;
    std::map<int, std::string> textsByState;
    std::map<int, std::string> captionsByState;
    int fontId = 4;
    int justification = 36;
};
} // namespace zq::View::Components
