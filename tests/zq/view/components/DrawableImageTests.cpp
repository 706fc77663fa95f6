/*
 * Exercises a drawing component by painting it into bitmaps and sampling pixels, and a text caret
 * by asking whether it should show as keyboard focus moves between editors. The image tests share
 * a solid red drawing, whose exact colour marks painted pixels, while zero alpha marks untouched
 * ones. Sizes must be set before rendering, since the bitmap takes its dimensions from the
 * component. The caret tests need a window on the desktop, because focus and modal state exist
 * only for real windows.
 */
#include <zq/view/components/DrawableImage.h>
#include <zq/view/components/ZQCaretComponent.h>
#include <zq/view/presentation/KPXLookAndFeel.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The drawable image rendered into bitmaps, and the caret of real text editors in real windows
// (run under Xvfb).

using zq::View::Components::DrawableImage;
using zq::View::Components::ZQCaretComponent;

namespace
{
const juce::Colour red (0xffff0000u);

/** A filled rectangle drawing of the given size at the origin. */
std::unique_ptr<juce::Drawable> makeDrawing (float width, float height)
{
    auto drawing = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle (0.0f, 0.0f, width, height);
    drawing->setPath (path);
    drawing->setFill (red);
    return drawing;
}

juce::Image render (DrawableImage& image)
{
    // The bitmap starts fully transparent, so any pixel that paint leaves alone keeps alpha 0.
    // Painting is called directly, so no window or message loop is involved.
    juce::Image bitmap (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
    juce::Graphics g (bitmap);
    image.paint (g);
    return bitmap;
}

// The match is exact: a partly covered, anti-aliased edge pixel counts as neither drawn nor clear.
bool isDrawn (const juce::Image& bitmap, int x, int y)
{
    return bitmap.getPixelAt (x, y) == red;
}

bool isClear (const juce::Image& bitmap, int x, int y)
{
    return bitmap.getPixelAt (x, y).getAlpha() == 0;
}
} // namespace

TEST (DrawableImage, FitsTheDrawingCentredAndKeepingItsProportions)
{
    DrawableImage image (makeDrawing (16.0f, 16.0f));
    image.setBounds (0, 0, 100, 50);
    const auto bitmap = render (image);

    // The height limits the scale: 50 / 16 = 3.125, giving a 50 x 50 square. Centring leaves (100
    // - 50) / 2 = 25 columns on each side, so columns 25 to 74 are red.
    EXPECT_TRUE (isClear (bitmap, 24, 25));
    EXPECT_TRUE (isDrawn (bitmap, 25, 0));
    EXPECT_TRUE (isDrawn (bitmap, 74, 49));
    EXPECT_TRUE (isClear (bitmap, 75, 25));
    // The reported bounds are those of the whole component, not of the fitted square.
    EXPECT_EQ (image.getDrawableBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 50.0f)));
}

TEST (DrawableImage, InsetAndCornerRadiusClipTheDrawing)
{
    // A 9 x 4 drawing fills the whole area of (5, 5, 90, 40).
    DrawableImage image (makeDrawing (9.0f, 4.0f));
    image.setBounds (0, 0, 100, 50);
    image.setInset (5);
    image.setCornerRadius (8.0f);
    const auto bitmap = render (image);

    EXPECT_TRUE (isClear (bitmap, 4, 25)) << "inset";
    EXPECT_TRUE (isDrawn (bitmap, 5, 25));
    EXPECT_TRUE (isDrawn (bitmap, 94, 25));
    EXPECT_TRUE (isClear (bitmap, 95, 25)) << "inset";
    EXPECT_TRUE (isDrawn (bitmap, 50, 5));
    EXPECT_TRUE (isClear (bitmap, 50, 4)) << "inset";
    // The arc of radius 8 is centred at (13, 13). The middle of pixel (5, 5) is about 10.6 away
    // from it, so the pixel is cut off completely, while (13, 13) itself stays red.
    EXPECT_TRUE (isClear (bitmap, 5, 5)) << "rounded corner";
    EXPECT_TRUE (isClear (bitmap, 94, 44)) << "rounded corner";
    EXPECT_TRUE (isDrawn (bitmap, 13, 13));
}

TEST (DrawableImage, DrawsNothingWithoutADrawingOrWithoutRoom)
{
    struct Case
    {
        bool withDrawing;
        int inset;
    };

    // The first case has no drawing; the other two have no room. An inset of 25 leaves 50 x 0, and
    // 51 exceeds half of both sides.
    for (const auto& c : { Case { false, 0 }, Case { true, 51 }, Case { true, 25 } })
    {
        DrawableImage image;

        if (c.withDrawing)
            image.setDrawable (makeDrawing (16.0f, 16.0f));

        image.setBounds (0, 0, 100, 50);
        image.setInset (c.inset);
        const auto bitmap = render (image);

        for (int x = 0; x < 100; ++x)
            for (int y = 0; y < 50; ++y)
                ASSERT_TRUE (isClear (bitmap, x, y)) << x << ", " << y << " inset " << c.inset;
    }
}

TEST (DrawableImage, CopiesAndOutlinesAreThoseOfTheInnerDrawing)
{
    DrawableImage empty;
    EXPECT_EQ (empty.createCopy(), nullptr);
    EXPECT_TRUE (empty.getOutlineAsPath().isEmpty());

    auto drawing = makeDrawing (16.0f, 8.0f);
    auto* image = zq::View::Components::makeDrawableImage (nullptr);
    image->setBounds (0, 0, 40, 30);
    // Passing a reference leaves the test owning its drawing, so the component must hold a
    // different object.
    image->setDrawable (*drawing);

    ASSERT_NE (image->getDrawable(), nullptr);
    EXPECT_NE (image->getDrawable(), drawing.get());

    // The copy is the plain inner path in its own 16 x 8 coordinates, unaffected by the
    // component's 40 x 30 size.
    const auto copy = image->createCopy();
    ASSERT_NE (dynamic_cast<juce::DrawablePath*> (copy.get()), nullptr);
    EXPECT_EQ (copy->getDrawableBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 16.0f, 8.0f)));
    EXPECT_EQ (image->getOutlineAsPath().getBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 16.0f, 8.0f)));
    EXPECT_EQ (image->getDrawableBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 40.0f, 30.0f)));

    juce::Image bitmap (juce::Image::ARGB, 4, 2, true);
    bitmap.setPixelAt (1, 1, red);
    // Setting a bitmap replaces the path with JUCE's own image drawable, measured in the bitmap's
    // pixels.
    image->setImage (bitmap);
    ASSERT_NE (dynamic_cast<const juce::DrawableImage*> (image->getDrawable()), nullptr);
    EXPECT_EQ (image->getDrawable()->getDrawableBounds(), (juce::Rectangle<float> (0.0f, 0.0f, 4.0f, 2.0f)));

    zq::View::Components::deleteDrawableImage (image);
}

TEST (DrawableImage, InAWindowStaysUnnamed)
{
    juce::Component window;
    window.setBounds (0, 0, 100, 100);
    // The window is on the desktop before the child joins it, so the image enters a hierarchy that
    // already has a native window.
    window.addToDesktop (0);

    DrawableImage image (makeDrawing (16.0f, 16.0f));
    window.addAndMakeVisible (image);

    EXPECT_TRUE (image.getName().isEmpty());
    EXPECT_FALSE (image.isInitialised());

    window.removeFromDesktop();
}

TEST (DrawableImage, TitleLogoTakesTheSchemeColourAndKeepsItsAccent)
{
    KPX::Presentation::KPXLookAndFeel lookAndFeel;
    lookAndFeel.applyBaseColourScheme();
    const juce::Colour letters (0xff20c0a0u);
    // The colour has to be in the scheme before the logo is set. The default look and feel is
    // reset before rendering, so the logo must already have taken its colour by then.
    lookAndFeel.getCurrentColourScheme().setUIColour (2021, letters);
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    DrawableImage image;
    image.setTitleLogo();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);

    ASSERT_NE (image.getDrawable(), nullptr);
    EXPECT_EQ (image.getDrawable()->getDrawableBounds().getSmallestIntegerContainer(), juce::Rectangle<int> (0, 0, 1175, 165));

    // Matching the drawing's size gives a scale of 1, so the sampled pixels are also positions in
    // the logo.
    image.setBounds (0, 0, 1175, 165);
    const auto bitmap = render (image);

    EXPECT_EQ (bitmap.getPixelAt (15, 80), letters) << "the first letter's stem";
    EXPECT_EQ (bitmap.getPixelAt (1145, 140), juce::Colour (0xffff8626u)) << "the accent";
    EXPECT_TRUE (isClear (bitmap, 1145, 60));
}

namespace
{
/** Gives text editors the program's caret. */
struct CaretLookAndFeel : juce::LookAndFeel_V4
{
    // The editor that asks for the caret takes ownership of the returned pointer.
    juce::CaretComponent* createCaretComponent (juce::Component* keyFocusOwner) override
    {
        return new ZQCaretComponent (keyFocusOwner);
    }
};

// Searches depth first, because a text editor keeps its caret inside nested child components
// rather than directly beneath itself.
ZQCaretComponent* findCaret (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* caret = dynamic_cast<ZQCaretComponent*> (child))
            return caret;

        if (auto* inner = findCaret (*child))
            return inner;
    }

    return nullptr;
}

/** Two editors with the program's caret in a window on the desktop. */
struct EditorWindow
{
    EditorWindow()
    {
        // The editors have no look and feel of their own, so they inherit this one, and with it
        // the caret, from the window.
        window.setLookAndFeel (&lookAndFeel);
        window.setBounds (0, 0, 300, 120);
        first.setBounds (10, 10, 280, 30);
        second.setBounds (10, 60, 280, 30);
        window.addAndMakeVisible (first);
        window.addAndMakeVisible (second);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        window.removeFromDesktop();
        window.setLookAndFeel (nullptr);
    }

    // Declared first so that it is destroyed last, after the components that use it.
    CaretLookAndFeel lookAndFeel;
    juce::Component window;
    juce::TextEditor first, second;
};
} // namespace

TEST (Caret, ShowsOnlyForTheFocusedEditorThatNoModalComponentBlocks)
{
    EditorWindow editors;
    editors.first.grabKeyboardFocus();
    ASSERT_TRUE (editors.first.hasKeyboardFocus (false));

    auto* firstCaret = findCaret (editors.first);
    auto* secondCaret = findCaret (editors.second);
    ASSERT_NE (firstCaret, nullptr);
    ASSERT_NE (secondCaret, nullptr);

    EXPECT_TRUE (firstCaret->shouldBeShown());
    EXPECT_FALSE (secondCaret->shouldBeShown()) << "lost or never had the focus";

    editors.second.grabKeyboardFocus();
    EXPECT_FALSE (firstCaret->shouldBeShown());
    EXPECT_TRUE (secondCaret->shouldBeShown());

    // This set is static and shared by all carets, so it is emptied again before the later checks
    // and tests.
    ZQCaretComponent::alwaysShowCaretOwners.insert (&editors.first);
    EXPECT_TRUE (firstCaret->shouldBeShown()) << "always shown";
    ZQCaretComponent::alwaysShowCaretOwners.clear();

    juce::Component dialog;
    dialog.setBounds (0, 200, 100, 100);
    dialog.addToDesktop (0);
    // Passing false leaves the keyboard focus with the second editor, so its caret is hidden by
    // the modal state alone.
    dialog.enterModalState (false);

    EXPECT_TRUE (editors.second.hasKeyboardFocus (false));
    EXPECT_FALSE (secondCaret->shouldBeShown()) << "behind a modal dialog";

    dialog.exitModalState (0);
    dialog.removeFromDesktop();

    // With no owner there is no focus to depend on, so the caret shows.
    const ZQCaretComponent ownerless (nullptr);
    EXPECT_TRUE (ownerless.shouldBeShown());
}
