#pragma once

#include <zq/view/IZDNComponent.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <string>

namespace zq::View
{
/**
    The base of the in-house components: a framework component type T joined with IZDNComponent.

    The first time the component's parent hierarchy changes while a native window is above it, an
    unnamed component is named after its class and initialiseComponent runs; when that returns an
    error text, the call that changed the hierarchy throws std::runtime_error with that text and the
    component stays uninitialised (the next hierarchy change tries again). On success resized()
    runs once and the component is never initialised again, even when it moves to another parent.
    Message thread only.
*/
template <typename T>
class ZDNComponentT : public T, public IZDNComponent
{
public:
    using T::T;

    /** Whether the component lets the dialog that shows it close. */
    [[nodiscard]] virtual bool canClose() { return true; }

    /** Runs initialiseComponent and, when it succeeds, resized(); returns its text unchanged. */
    [[nodiscard]] virtual juce::String runInitialisation()
    {
        auto error = this->initialiseComponent();

        if (error.isEmpty())
            this->resized();

        return error;
    }

    /** A hook for derived components; does nothing here and nothing calls it. */
    virtual void extensionHookOne() {}

    /** A hook for derived components; does nothing here and nothing calls it. */
    virtual void extensionHookTwo() {}

    /** Whether initialiseComponent has succeeded. */
    [[nodiscard]] bool isInitialised() const noexcept { return initialised; }

    /** The class name of this component's most derived type. */
    [[nodiscard]] static std::string getComponentClassName (const juce::Component& component)
    {
        return zq::View::getComponentClassName (component);
    }

    /**
        Lets the framework base react first (a combo box or text editor takes its new parent's
        look-and-feel, a button moves its shortcut keys to its new top-level window), then names
        and initialises the component once a native window is above it.
    */
    void parentHierarchyChanged() override
    {
        T::parentHierarchyChanged();

        if (initialised || this->getPeer() == nullptr)
            return;

        if (this->getName().isEmpty())
            this->setName (juce::String (getComponentClassName (*this)));

        const auto error = runInitialisation();

        if (error.isNotEmpty())
            throw std::runtime_error (error.toStdString());

        initialised = true;
    }

    /** Draws the debugging placeholder when showComponentPlaceholders is on. */
    void paintOverlay (juce::Graphics& g) override
    {
        if (showComponentPlaceholders)
            paintComponentPlaceholder (g, *this);
    }

private:
    bool initialised = false;
};
} // namespace zq::View
