#include <zq/view/utils/SharedCommandManager.h>

namespace zq::View::Utils
{
namespace
{
/** Holds the manager until the framework shuts down, while its message loop still exists. */
struct SharedCommandManagerHolder : private juce::DeletedAtShutdown
{
    juce::ApplicationCommandManager manager;

    static SharedCommandManagerHolder*& instance()
    {
        static SharedCommandManagerHolder* holder = nullptr;
        return holder;
    }

    ~SharedCommandManagerHolder() override { instance() = nullptr; }
};
} // namespace

juce::ApplicationCommandManager& getSharedCommandManager()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto*& holder = SharedCommandManagerHolder::instance();

    if (holder == nullptr)
        holder = new SharedCommandManagerHolder();

    return holder->manager;
}
} // namespace zq::View::Utils
