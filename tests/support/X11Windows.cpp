/*
 * Looks at the X server from outside the framework: it finds windows by title, waits for them,
 * asks them to close, measures them and captures the screen. Each look opens a short-lived
 * connection that holds a process-wide lock and diverts its own X errors, so a window vanishing
 * midway makes the look fail instead of ending the process. The waiting functions repeat such
 * looks and let the message loop run in between, with no connection open. Only the connection that
 * keeps the window-manager atoms alive stays open.
 */
#include "X11Windows.h"

#include <juce_events/juce_events.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

// Last: the X headers define macros (None, Bool, Status, ...) that other headers do not expect.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace dorvane::test
{
namespace
{
// Levels of windows searched below the root: its children are depth 0, and the deepest windows
// tested are at depth 3.
constexpr int maximumDepth = 4;
constexpr int pollMilliseconds = 20;

//==============================================================================
// Xlib reports errors (a window that vanished while being looked at) through one handler for
// the whole process, whose default ends the process. While a connection of ours is open, its
// errors are only noted; those of other connections (the framework's) go on to the handler
// that was there before.
std::mutex connectionMutex;
// This and the two variables below are shared by noteError() and the current Connection. A
// Connection sets them up and takes them down while it holds connectionMutex.
Display* quietDisplay = nullptr;
XErrorHandler previousHandler = nullptr;
bool errorSeen = false;

// Xlib calls this for errors on any connection of the process, so the display decides who handles
// them. Returning from it lets the failed call report its failure to the caller.
int noteError (Display* display, XErrorEvent* event)
{
    if (display == quietDisplay)
    {
        errorSeen = true;
        return 0;
    }

    return previousHandler != nullptr ? previousHandler (display, event) : 0;
}

/** A display connection of our own for the length of one look. */
class Connection
{
public:
    // The lock is held for as long as the object lives, even when the display could not be opened.
    // The mutex is not recursive, so a thread must not make a second Connection, directly or
    // through findTopLevelWindows(), while it still has one.
    Connection() :
        lock (connectionMutex),
        display (XOpenDisplay (nullptr))
    {
        if (display == nullptr)
            return;

        quietDisplay = display;
        errorSeen = false;
        previousHandler = XSetErrorHandler (noteError);
    }

    ~Connection()
    {
        // Without a display no handler was installed, so there is none to put back.
        if (display == nullptr)
            return;

        // Brings in errors of requests still under way while noteError() is installed. Without it
        // they could reach the previous handler, whose default ends the process.
        XSync (display, False);
        XSetErrorHandler (previousHandler);
        quietDisplay = nullptr;
        XCloseDisplay (display);
    }

    Display* get() const noexcept { return display; }

    /** Waits for the server to have handled everything sent so far; false when any of it failed. */
    bool syncWithoutErrors() const
    {
        // Requests such as XSendEvent are only queued, and their errors arrive later. The sync
        // makes them arrive before errorSeen is read.
        XSync (display, False);
        return ! errorSeen;
    }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

private:
    // Declared before display, so the mutex is taken before the connection is opened. It is
    // released after the destructor's body has restored the handler.
    std::unique_lock<std::mutex> lock;
    Display* display = nullptr;
};

//==============================================================================
juce::String fromLatin1 (const unsigned char* text, unsigned long length)
{
    juce::String result;
    // A Latin-1 character takes at most two bytes in UTF-8. Its code is also its Unicode code
    // point, so 0xE9 can be appended as U+00E9.
    result.preallocateBytes (static_cast<size_t> (length) * 2);

    for (unsigned long i = 0; i < length; ++i)
        result += static_cast<juce::juce_wchar> (text[i]);

    return result;
}

juce::String fromUtf8 (const unsigned char* text, unsigned long length)
{
    return juce::String::fromUTF8 (reinterpret_cast<const char*> (text), static_cast<int> (length));
}

std::optional<juce::String> readNetWmName (Display* display, Window window)
{
    const auto property = XInternAtom (display, "_NET_WM_NAME", False);
    const auto utf8 = XInternAtom (display, "UTF8_STRING", False);

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;

    // The length counts 32-bit units, so up to 16384 bytes of the title are read. A missing
    // property is also a Success, with type None and format 0, which is why type and format are
    // checked below.
    if (XGetWindowProperty (display, window, property, 0, 4096, False, utf8,
                            &type, &format, &count, &remaining, &data)
        != Success)
        return std::nullopt;

    std::optional<juce::String> name;

    if (data != nullptr && type == utf8 && format == 8)
        name = fromUtf8 (data, count);

    if (data != nullptr)
        XFree (data);

    return name;
}

std::optional<juce::String> readWmName (Display* display, Window window)
{
    XTextProperty property {};

    if (XGetWMName (display, window, &property) == 0 || property.value == nullptr)
        return std::nullopt;

    std::optional<juce::String> name;

    // The encoding says how to read the bytes: UTF-8 and Latin-1 (XA_STRING) are converted here,
    // other encodings by Xlib.
    if (property.format == 8 && property.encoding == XInternAtom (display, "UTF8_STRING", False))
    {
        name = fromUtf8 (property.value, property.nitems);
    }
    else if (property.format == 8 && property.encoding == XA_STRING)
    {
        name = fromLatin1 (property.value, property.nitems);
    }
    else
    {
        // COMPOUND_TEXT and the like: let Xlib convert it.
        char** list = nullptr;
        int listCount = 0;

        if (Xutf8TextPropertyToTextList (display, &property, &list, &listCount) == Success && list != nullptr)
        {
            if (listCount > 0)
                name = juce::String::fromUTF8 (list[0]);

            XFreeStringList (list);
        }
    }

    // Xlib allocated the value, and each branch has copied what it needs by now.
    XFree (property.value);
    return name;
}

bool hasTitle (Display* display, Window window, const juce::String& title)
{
    // Either property may carry the title. An optional without a value equals no string, so a
    // window with neither property does not match, even when an empty title is sought.
    return readWmName (display, window) == title || readNetWmName (display, window) == title;
}

bool isViewable (Display* display, Window window)
{
    XWindowAttributes attributes {};
    // IsViewable means that the window and all its ancestors are mapped. A window covered by
    // others still counts.
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

void collectWindows (Display* display, Window parent, int depth, const juce::String& title, WindowVisibility visibility, std::vector<unsigned long>& found)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;

    // Fails when the window has vanished since its parent was listed; that branch is then left
    // out.
    if (XQueryTree (display, parent, &root, &parentOfParent, &children, &childCount) == 0)
        return;

    for (unsigned int i = 0; i < childCount; ++i)
    {
        const auto child = children[i];

        // A match is not searched further, so children with the same title add no second entry. A
        // titled window that fails the visibility test is searched like any other.
        if (hasTitle (display, child, title)
            && (visibility == WindowVisibility::anyState || isViewable (display, child)))
        {
            found.push_back (child);
        }
        else if (depth + 1 < maximumDepth)
        {
            // A window manager may put a window inside a frame of its own, which places it below
            // the root's direct children.
            collectWindows (display, child, depth + 1, title, visibility, found);
        }
    }

    if (children != nullptr)
        XFree (children);
}

/** Lets time pass; on the message thread, by running the framework's dispatch loop. */
void pauseBetweenPolls()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // Sleeping on the message thread would stop the framework from opening or closing the very
    // window being waited for.
    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
        messageManager->runDispatchLoopUntil (pollMilliseconds);
    else
        std::this_thread::sleep_for (std::chrono::milliseconds (pollMilliseconds));
}

template <typename Condition>
bool waitUntil (int timeoutMilliseconds, Condition&& condition)
{
    // A negative timeout counts as 0, and the condition is still tested once. With 50 ms and
    // pauses of 20 ms the tests fall at about 0, 20, 40 and 60 ms, so the wait can end a little
    // late.
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (juce::jmax (0, timeoutMilliseconds));

    for (;;)
    {
        if (condition())
            return true;

        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        pauseBetweenPolls();
    }
}
} // namespace

//==============================================================================
bool internWindowManagerAtoms()
{
    // A connection that stays open until the process ends: an X server that loses its last
    // client resets itself and forgets every atom made since it started.
    static std::mutex keeperMutex;
    // A plain Display, as a Connection would hold connectionMutex for good and block every look.
    static Display* keeper = nullptr;

    const std::lock_guard lock (keeperMutex);

    // A failed open leaves this null, so the next call tries again.
    if (keeper == nullptr)
        keeper = XOpenDisplay (nullptr);

    if (keeper == nullptr)
        return false;

    for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE", "WM_CHANGE_STATE" })
        XInternAtom (keeper, name, False);

    XSync (keeper, False);
    return true;
}

std::vector<unsigned long> findTopLevelWindows (const juce::String& title, WindowVisibility visibility)
{
    std::vector<unsigned long> found;
    Connection connection;

    // The root itself is not tested, only the windows below it. Without a display the list stays
    // empty.
    if (auto* display = connection.get())
        collectWindows (display, DefaultRootWindow (display), 0, title, visibility, found);

    return found;
}

bool waitForWindow (const juce::String& title, int timeoutMilliseconds, WindowVisibility visibility)
{
    // Each test makes and drops its own Connection, so the lock is free and the framework's error
    // handler is back while the message loop runs.
    return waitUntil (timeoutMilliseconds, [&] { return ! findTopLevelWindows (title, visibility).empty(); });
}

bool waitForNoWindow (const juce::String& title, int timeoutMilliseconds, WindowVisibility visibility)
{
    return waitUntil (timeoutMilliseconds, [&] { return findTopLevelWindows (title, visibility).empty(); });
}

// True means that the request was sent without an X error, not that the window has closed. The
// window's program decides that, so a test follows up with waitForNoWindow().
bool requestClose (unsigned long window)
{
    Connection connection;
    auto* display = connection.get();

    if (display == nullptr)
        return false;

    const auto protocols = XInternAtom (display, "WM_PROTOCOLS", False);
    const auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);

    // A window manager sends the message only to windows that list it among their protocols.
    Atom* listed = nullptr;
    int listedCount = 0;
    bool takesPart = false;

    // A window without the protocols property gives 0 here, leaves takesPart false and gets no
    // message.
    if (XGetWMProtocols (display, window, &listed, &listedCount) != 0 && listed != nullptr)
    {
        for (int i = 0; i < listedCount; ++i)
            takesPart = takesPart || listed[i] == deleteWindow;

        XFree (listed);
    }

    if (! takesPart)
        return false;

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    // The message type names the protocol family and the first data item the request itself; the
    // second is a time stamp.
    event.xclient.data.l[0] = static_cast<long> (deleteWindow);
    event.xclient.data.l[1] = CurrentTime;

    // No event mask: the event goes to the client that made the window, as a window manager's does.
    return XSendEvent (display, window, False, NoEventMask, &event) != 0 && connection.syncWithoutErrors();
}

bool waitForWindowManager (int timeoutMilliseconds)
{
    return waitUntil (timeoutMilliseconds, [] {
        Connection connection;
        auto* display = connection.get();

        if (display == nullptr)
            return false;

        // A window manager that follows the EWMH standard sets this property on the root window,
        // holding the id of one window. Hence the length of 1 and the count of 1 below.
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        const auto read = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &count, &remaining, &data);
        const auto found = read == Success && data != nullptr && count == 1;

        if (data != nullptr)
            XFree (data);

        return found;
    });
}

// The result is in the X server's physical pixels and leaves out the window's border. It is empty
// when there is no display or the window is gone.
juce::Rectangle<int> getScreenBounds (unsigned long window)
{
    Connection connection;
    auto* display = connection.get();
    XWindowAttributes attributes {};

    if (display == nullptr || XGetWindowAttributes (display, window, &attributes) == 0)
        return {};

    int x = 0, y = 0;
    Window child = 0;

    // The position in the attributes is relative to the parent, which may be a frame. Translating
    // the window's own origin gives root coordinates: at (4, 24) in a borderless frame at (100,
    // 50), the result is (104, 74).
    if (XTranslateCoordinates (display, window, DefaultRootWindow (display), 0, 0, &x, &y, &child) == 0)
        return {};

    return { x, y, attributes.width, attributes.height };
}

juce::Image captureScreen()
{
    Connection connection;
    auto* display = connection.get();

    if (display == nullptr)
        return {};

    const auto root = DefaultRootWindow (display);
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, root, &attributes) == 0)
        return {};

    auto* picture = XGetImage (display, root, 0, 0, (unsigned int) attributes.width, (unsigned int) attributes.height, AllPlanes, ZPixmap);

    if (picture == nullptr)
        return {};

    // Not cleared, because the loops below write every pixel.
    juce::Image image (juce::Image::RGB, attributes.width, attributes.height, false);

    {
        // The inner scope ends the write access before the image is returned.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
            {
                // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7:
                // 0x336699 becomes 51, 102, 153.
                const auto value = XGetPixel (picture, x, y);
                pixels.setPixelColour (x, y, juce::Colour ((juce::uint8) ((value >> 16) & 0xff), (juce::uint8) ((value >> 8) & 0xff), (juce::uint8) (value & 0xff)));
            }
    }

    // Frees the pixel data along with the XImage.
    XDestroyImage (picture);
    return image;
}
} // namespace dorvane::test
