#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <unordered_map>

namespace zq::View::Presentation
{
/**
    Turns the program's embedded image data (SVG texts, a few encoded images) into drawables once
    and hands out recoloured copies.

    Entries are keyed by the address of the data alone, so callers pass data that lives for the
    whole process. SVG texts mark their recolourable parts in black (the main colour), 0xff123456
    and 0x80123456 (the second colour, the latter at alpha 0x80) and 0xff234567 (the third colour).
    Every 120000 ms the entries used only once since they were made are dropped.
    Message thread only (or a thread holding the message-manager lock).
*/
class ImageCache final : public juce::DeletedAtShutdown, private juce::Timer
{
public:
    /** The process-wide cache, made on first use; null while it is being made. */
    static ImageCache* getInstance();

    /** The cached drawable of the data (empty when the data is neither an image nor SVG); valid until purged. */
    [[nodiscard]] const std::shared_ptr<juce::Drawable>& getDrawable (const void* data, size_t size);

    /** A new copy of the cached drawable in the given colours, owned by the caller; empty when there is no drawable. */
    [[nodiscard]] std::unique_ptr<juce::Drawable> getColouredDrawable (const void* data,
                                                                       size_t size,
                                                                       std::optional<juce::Colour> mainColour = {},
                                                                       std::optional<juce::Colour> secondColour = {},
                                                                       std::optional<juce::Colour> thirdColour = {});

    /** The number of entries held, for diagnostics. */
    [[nodiscard]] size_t getNumEntries() const noexcept { return entries.size(); }

    /** How often the cache drops its rarely used entries. */
    static constexpr int purgePeriodMs = 120000;

    /** Drops every entry used only once since it was made (the timer's work). */
    void purge();

    ~ImageCache() override;

private:
    struct Entry
    {
        std::shared_ptr<juce::Drawable> drawable;
        int useCount = 1;
    };

    ImageCache();
    void timerCallback() override;
    static std::shared_ptr<juce::Drawable> createDrawable (const void* data, size_t size);

    std::unordered_map<const void*, Entry> entries;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageCache)
};
} // namespace zq::View::Presentation
