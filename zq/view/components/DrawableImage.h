#pragma once

#include <zq/view/ZDNComponentT.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zq::View::Components
{
/**
    Shows one drawable (an SVG drawing or a bitmap) scaled to fit its bounds, less an inset on
    every side, and clipped to a rounded rectangle. It is never named or initialised by the
    component base. Message thread only.
*/
class DrawableImage : public zq::View::ZDNComponentT<juce::Drawable>
{
public:
    /** Starts without a drawable. */
    DrawableImage();

    /** Takes ownership of the given drawable (which may be null). */
    explicit DrawableImage (std::unique_ptr<juce::Drawable> drawableToShow);

    ~DrawableImage() override;

    /** The inner drawable becomes a copy of the given one; no repaint is requested. */
    void setDrawable (const juce::Drawable& drawableToCopy);

    /** Takes ownership of the given drawable; the old one is destroyed. */
    void setDrawable (std::unique_ptr<juce::Drawable> drawableToShow);

    /** The inner drawable becomes an image drawable showing the bitmap. */
    void setImage (const juce::Image& image);

    /** The inner drawable becomes the title wordmark in the shared look-and-feel's colour 2021. */
    void setTitleLogo();

    /** Sets the corner radius of the clip. */
    void setCornerRadius (float radius);

    /** Sets the pixels left free on every side. */
    void setInset (int pixels);

    /** Sets how the inner drawable is fitted into its area. */
    void setPlacement (juce::RectanglePlacement newPlacement);

    /** The inner drawable, or null. */
    [[nodiscard]] const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    /** A copy of the inner drawable (not of this component); null without one. */
    [[nodiscard]] std::unique_ptr<juce::Drawable> createCopy() const override;

    /** The inner drawable's outline; empty without one. */
    [[nodiscard]] juce::Path getOutlineAsPath() const override;

    /** This component's own size, whatever it holds. */
    [[nodiscard]] juce::Rectangle<float> getDrawableBounds() const override;

    void paint (juce::Graphics& g) override;

    /** Does nothing: drawable images are not named or initialised. */
    void parentHierarchyChanged() override;

private:
    std::unique_ptr<juce::Drawable> drawable;
    int inset = 0;
    float cornerRadius = 0.0f;
    juce::RectanglePlacement placement { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableImage)
};

/** A new drawable image owning the given drawable. */
[[nodiscard]] DrawableImage* makeDrawableImage (std::unique_ptr<juce::Drawable> drawableToShow);

/** Destroys a drawable image held by pointer. */
void deleteDrawableImage (DrawableImage* image);
} // namespace zq::View::Components
