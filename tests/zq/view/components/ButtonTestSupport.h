#pragma once

#include <zq/view/components/Button.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <tests/support/ImageChecks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace dorvane::test
{
/** The style kind the test look-and-feel adds: a body in styledBodyArgb. */
inline constexpr int styledButtonKind = 3001;
inline constexpr int styledBodyColourId = 0x40003001;
inline constexpr juce::uint32 styledBodyArgb = 0xff3c78b4;

/** The program's look-and-feel with one style kind of its own for styled buttons. */
class ButtonTestLookAndFeel : public KPX::Presentation::KPXLookAndFeel
{
public:
    ButtonTestLookAndFeel() { setColour (styledBodyColourId, juce::Colour (styledBodyArgb)); }

    void addStyles (StyleTable& table) override
    {
        zq::View::Presentation::ControlStyle body;
        body.backgroundColourId = styledBodyColourId;
        table[styledButtonKind].states[1] = body;
    }
};

/** Installs the look-and-feel as the desktop default for one test, as the program does. */
struct ButtonFixture : ::testing::Test
{
    ButtonFixture()
    {
        lookAndFeel.applyBaseColourScheme();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~ButtonFixture() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    static juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& painter)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        painter (g);
        return image;
    }

    /** The face alone, as the look-and-feel draws it for the given flags. */
    juce::Image renderBackground (zq::View::Components::Button& button, bool highlighted = false, bool down = false)
    {
        return paint (button.getWidth(), button.getHeight(),
                      [&] (juce::Graphics& g) { lookAndFeel.drawZQButtonBackground (g, button, highlighted, down); });
    }

    /** The image and text alone. */
    juce::Image renderContent (zq::View::Components::Button& button)
    {
        return paint (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) {
            lookAndFeel.drawZQButtonContent (g, button, button.getImageToShow(), button.getButtonText());
        });
    }

    /** The whole button as its own paint draws it, in its current state. */
    static juce::Image renderButton (zq::View::Components::Button& button)
    {
        return paint (button.getWidth(), button.getHeight(), [&] (juce::Graphics& g) { button.paintEntireComponent (g, false); });
    }

    /** A black 16 by 16 square: every pixel it covers is fully covered. */
    static std::shared_ptr<juce::DrawablePath> filledSquare (float side = 16.0f)
    {
        auto square = std::make_shared<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, side, side);
        square->setPath (path);
        square->setFill (juce::Colours::black);
        return square;
    }

    static juce::Colour at (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

    /** The smallest rectangle holding every pixel whose alpha is at least the threshold. */
    static juce::Rectangle<int> opaqueBounds (const juce::Image& image, int threshold = 128)
    {
        return dorvane::test::boundsOfPixels (image, [threshold] (juce::Colour c) { return c.getAlpha() >= threshold; });
    }

    /**
        Whether a pixel holds the colour: alpha within 1, channels within what the image's
        premultiplied storage keeps of them at that alpha.
    */
    static ::testing::AssertionResult near (juce::Colour actual, juce::uint32 expectedArgb)
    {
        const juce::Colour expected (expectedArgb);
        const auto alphaOff = std::abs ((int) actual.getAlpha() - (int) expected.getAlpha());
        const auto tolerance = expected.getAlpha() == 0 ? 255 : 1 + 255 / (int) expected.getAlpha();
        const auto channelOff = juce::jmax (std::abs ((int) actual.getRed() - (int) expected.getRed()),
                                            std::abs ((int) actual.getGreen() - (int) expected.getGreen()),
                                            std::abs ((int) actual.getBlue() - (int) expected.getBlue()));

        if (alphaOff <= 1 && channelOff <= tolerance)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "pixel 0x" << actual.toDisplayString (true) << ", expected 0x"
                                             << expected.toDisplayString (true);
    }

    ButtonTestLookAndFeel lookAndFeel;
};
} // namespace dorvane::test
