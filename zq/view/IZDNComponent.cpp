/*
 * Supports a debugging placeholder that outlines a component and writes its class name where it
 * can be seen. paintComponentPlaceholder combines two helpers that also work alone: one demangles
 * the name of the object's dynamic type, the other clips the component by its ancestors and cuts
 * away what lies in front.
 */
#include <zq/view/IZDNComponent.h>

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zq::View
{
bool showComponentPlaceholders = false;

std::string getComponentClassName (const juce::Component& component)
{
    const char* mangled = typeid (component).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used instead.
    std::unique_ptr<char, decltype (&std::free)> demangled (abi::__cxa_demangle (mangled, nullptr, nullptr, &status),
                                                            &std::free);

    std::string name = (status == 0 && demangled != nullptr) ? std::string (demangled.get()) : std::string (mangled);

    // Some toolchains spell a type as "class X"; the name is wanted without that word.
    static const std::string classWord = "class ";

    // The search resumes at the erased position, so nested occurrences go too: "class A<class B>"
    // becomes "A<class B>" and then "A<B>".
    for (auto pos = name.find (classWord); pos != std::string::npos; pos = name.find (classWord, pos))
        name.erase (pos, classWord.size());

    return name;
}

juce::Rectangle<int> getVisibleArea (const juce::Component& component)
{
    const auto local = component.getLocalBounds();
    auto* parent = component.getParentComponent();

    if (parent == nullptr)
        return local;

    // The recursion climbs to the top-level component first, so siblings covering an ancestor also
    // reduce the area here.
    const auto parentArea = component.getLocalArea (parent, getVisibleArea (*parent));
    const auto area = local.getIntersection (parentArea);

    if (area.isEmpty())
        return area;

    juce::RectangleList<int> remaining (area);
    bool inFront = false;

    for (auto* sibling : parent->getChildren())
    {
        if (sibling == &component)
        {
            inFront = true;
            continue;
        }

        // Children are stored back to front, so only siblings after the component can cover it.
        if (inFront && sibling->isVisible() && sibling->isOpaque())
            remaining.subtract (component.getLocalArea (parent, sibling->getBounds()));
    }

    // With the right 40 pixels of a 100 by 50 area covered, this gives 60 by 50; a hole in the
    // middle leaves 100 by 50.
    return remaining.getBounds();
}

void paintComponentPlaceholder (juce::Graphics& g, const juce::Component& component)
{
    const auto bounds = component.getLocalBounds();
    const auto name = juce::String (getComponentClassName (component));

    g.setColour (juce::Colour (0xffffffffu));
    g.drawRect (bounds.toFloat(), 1.0f);
    g.drawLine (0.0f, 0.0f, (float) bounds.getWidth(), (float) bounds.getHeight());
    g.drawLine ((float) bounds.getWidth(), 0.0f, 0.0f, (float) bounds.getHeight());

    const auto boxWidth = (int) std::ceil (g.getCurrentFont().getStringWidthFloat (name)) + 4;
    g.fillRect (juce::Rectangle<int> (boxWidth, 18).withCentre (bounds.getCentre()));

    g.drawText (name, getVisibleArea (component), juce::Justification (36), true);
}
} // namespace zq::View
