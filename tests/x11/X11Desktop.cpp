// Built apart from the unity batches (see tests/CMakeLists.txt): Xlib's
// macros must not reach the other test files.
#include "X11Desktop.h"

#include <gtest/gtest.h>  // before Xlib, whose None would meet its own

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace x11_test {

namespace {

// Without a default label, a compiler that checks enum switches can report a Key added to the enum
// but not here; NoSymbol is reached only for a value outside the enum.
KeySym SymOf(Key key) {
    switch (key) {
    case Key::Alt: return XK_Alt_L;
    case Key::Control: return XK_Control_L;
    case Key::Shift: return XK_Shift_L;
    case Key::Tab: return XK_Tab;
    case Key::Space: return XK_space;
    case Key::Return: return XK_Return;
    case Key::Escape: return XK_Escape;
    case Key::Up: return XK_Up;
    case Key::Down: return XK_Down;
    case Key::Left: return XK_Left;
    case Key::Right: return XK_Right;
    case Key::End: return XK_End;
    case Key::F10: return XK_F10;
    }
    return NoSymbol;
}

// Returns the property's raw bytes, and an empty vector when the window lacks it or holds it under
// another type. items is written only on success, so a caller has to set it to zero beforehand.
std::vector<unsigned char> Property(Display* display, ::Window window, Atom name, Atom type,
                                    unsigned long* items = nullptr) {
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned char> bytes;
    // The length counts four-byte units, so one call reads at most 65536 * 4 bytes, which is 256
    // KiB.
    if (XGetWindowProperty(display, window, name, 0, 1 << 16, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as C longs, whatever the size of a long: on a 64-bit system
        // three window ids take 24 bytes, not 12. Format 8 gives a unit of one byte.
        const std::size_t unit = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
        bytes.assign(data, data + count * unit);
        if (items)
            *items = count;
    }
    if (data)
        XFree(data);
    return bytes;
}

// Decodes one code point per round into one wchar_t, which is wide enough on Linux. For example
// 0xC3 0xA9: the lead byte asks for one more byte and leaves 3, and (3 << 6) | 0x29 gives 0xE9.
std::wstring FromUtf8(const std::vector<unsigned char>& bytes) {
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned c = bytes[i];
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        // The first ++i steps over the lead byte, and the loop leaves i on the next character's
        // lead byte. The size check ends a sequence that is cut off at the end of the bytes.
        for (++i; extra-- > 0 && i < bytes.size(); ++i)
            c = (c << 6) | (bytes[i] & 0x3F);
        text.push_back(static_cast<wchar_t>(c));
    }
    return text;
}

// The top-level windows the window manager keeps (their client windows).
std::vector<::Window> ClientWindows(Display* display) {
    unsigned long count = 0;
    // count stays 0 when the root window has no such list, which makes the result empty.
    const std::vector<unsigned char> list = Property(
        display, DefaultRootWindow(display), XInternAtom(display, "_NET_CLIENT_LIST", False), XA_WINDOW, &count);
    std::vector<::Window> clients(count);
    // The items lie one long apart in a plain byte buffer; copying them out avoids reading it
    // through a pointer of another type.
    for (unsigned long i = 0; i < count; ++i)
        std::memcpy(&clients[i], list.data() + i * sizeof(long), sizeof(::Window));
    return clients;
}

// A client window's title, as the window manager shows it.
std::wstring TitleOf(Display* display, ::Window client) {
    return FromUtf8(Property(display, client, XInternAtom(display, "_NET_WM_NAME", False),
                             XInternAtom(display, "UTF8_STRING", False)));
}

}  // namespace

// What one Desktop has open and still holds down. Only Button and KeyDown add to the sets; Tap and
// Type release what they press before they return, so they record nothing.
struct Desktop::Connection {
    Display* display = nullptr;
    std::set<KeyCode> heldKeys;
    std::set<unsigned> heldButtons;

    // XSync waits until the server has processed the requests, where XFlush would only send them;
    // the promise that each call reaches the server before it returns rests on this. False keeps
    // events already queued.
    void Flush() const { XSync(display, False); }
};

// Both variables must be set, and the platform must be exactly "xcb"; a longer value that starts
// with it does not count.
bool Desktop::Available() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return std::getenv("DISPLAY") && platform && std::string_view(platform) == "xcb";
}

// A failed connection is recorded as a test failure and does not throw. The object then exists
// with a null display, which is why the other members check for it first and return an empty
// result.
Desktop::Desktop() : x_(std::make_unique<Connection>()) {
    x_->display = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    EXPECT_TRUE(x_->display && XTestQueryExtension(x_->display, &event, &error, &major, &minor))
        << "no X server with the XTEST extension";
}

Desktop::~Desktop() {
    if (!x_->display)
        return;
    // The releases must go out before the connection closes, since a key or button pressed through
    // XTEST can stay down on the server after its client has gone.
    for (KeyCode code : x_->heldKeys)
        XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
    for (unsigned button : x_->heldButtons)
        XTestFakeButtonEvent(x_->display, button, False, CurrentTime);
    x_->Flush();
    XCloseDisplay(x_->display);
}

void Desktop::MoveMouse(POINT screen) {
    if (!x_->display)
        return;
    // Screen number -1 stands for the screen the pointer is already on; the coordinates are
    // absolute.
    XTestFakeMotionEvent(x_->display, -1, screen.x, screen.y, CurrentTime);
    x_->Flush();
}

void Desktop::Button(bool down, int button) {
    if (!x_->display)
        return;
    XTestFakeButtonEvent(x_->display, static_cast<unsigned>(button), down ? True : False, CurrentTime);
    if (down)
        x_->heldButtons.insert(static_cast<unsigned>(button));
    else
        x_->heldButtons.erase(static_cast<unsigned>(button));
    x_->Flush();
}

// Works from the server's own state, not from heldKeys and heldButtons, because those know only
// what this object pressed.
void Desktop::LetGoOfWhatIsHeld() {
    if (!x_->display)
        return;
    Display* d = x_->display;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        const unsigned int buttonMasks[] = {Button1Mask, Button2Mask, Button3Mask, Button4Mask, Button5Mask};
        for (unsigned int button = 1; button <= 5; ++button)
            if (mask & buttonMasks[button - 1])
                XTestFakeButtonEvent(d, button, False, CurrentTime);
    }
    char keys[32] = {};
    XQueryKeymap(d, keys);
    // The keymap holds one bit for each of 256 keycodes, and X keycodes begin at 8. Code 50, for
    // example, is bit 2 of keys[6].
    for (int code = 8; code < 256; ++code)
        if (keys[code / 8] & (1 << (code % 8)))
            XTestFakeKeyEvent(d, static_cast<unsigned int>(code), False, CurrentTime);
    // Everything is up now; entries left here would make the destructor send the releases a second
    // time.
    x_->heldButtons.clear();
    x_->heldKeys.clear();
    x_->Flush();
}

void Desktop::Click(POINT screen) {
    MoveMouse(screen);
    Button(true);
    Button(false);
}

// The key stays down until KeyUp, LetGoOfWhatIsHeld or the destructor releases it, so it can serve
// as a modifier for the calls in between.
void Desktop::KeyDown(Key key) {
    if (!x_->display)
        return;
    const KeyCode code = XKeysymToKeycode(x_->display, SymOf(key));
    XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
    x_->heldKeys.insert(code);
    x_->Flush();
}

void Desktop::KeyUp(Key key) {
    if (!x_->display)
        return;
    const KeyCode code = XKeysymToKeycode(x_->display, SymOf(key));
    XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
    x_->heldKeys.erase(code);
    x_->Flush();
}

void Desktop::Tap(Key key) {
    if (!x_->display)
        return;
    // Press and release reach the server together: a test process held up
    // between them on a loaded machine would otherwise hold the key long
    // enough for it to repeat.
    const KeyCode code = XKeysymToKeycode(x_->display, SymOf(key));
    XTestFakeKeyEvent(x_->display, code, True, CurrentTime);
    XTestFakeKeyEvent(x_->display, code, False, CurrentTime);
    x_->Flush();
}

void Desktop::Type(const std::string& text) {
    if (!x_->display)
        return;
    Display* d = x_->display;
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    for (char c : text) {
        // The keysyms of printable ASCII are the characters themselves.
        const auto sym = static_cast<KeySym>(static_cast<unsigned char>(c));
        const KeyCode code = XKeysymToKeycode(d, sym);
        // A character the keyboard layout lacks fails the test but is skipped, and the rest of the
        // text is still typed.
        if (code == 0) {
            ADD_FAILURE() << "no key types '" << c << "'";
            continue;
        }
        // Compares with what the key gives unshifted. 'a' and 'A' share a keycode whose first
        // level is 'a', so 'a' goes without Shift and 'A' with it.
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(d, shift, True, CurrentTime);
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent(d, shift, False, CurrentTime);
        x_->Flush();
    }
}

// Reads from the root window, so the picture holds whatever shows in that part of the screen, of
// any program. It is empty, 0 by 0, without a connection or when the read fails.
Picture Desktop::Capture(const RECT& screen) {
    Picture picture;
    if (!x_->display)
        return picture;
    picture.width = static_cast<int>(screen.right - screen.left);
    picture.height = static_cast<int>(screen.bottom - screen.top);
    XImage* image = XGetImage(x_->display, DefaultRootWindow(x_->display), screen.left, screen.top,
                              static_cast<unsigned>(picture.width), static_cast<unsigned>(picture.height), AllPlanes,
                              ZPixmap);
    if (!image) {
        ADD_FAILURE() << "the screen cannot be read there";
        return Picture{};
    }
    picture.pixels.reserve(static_cast<std::size_t>(picture.width * picture.height));
    // Row by row, the order Picture::At indexes with y * width + x. The mask drops the bits above
    // the 24 colour bits, so that they cannot make equal colours compare as different.
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

RECT Desktop::Screen() {
    if (!x_->display)
        return RECT{};
    const int screen = DefaultScreen(x_->display);
    return RECT{0, 0, DisplayWidth(x_->display, screen), DisplayHeight(x_->display, screen)};
}

void Desktop::LockCaps(bool on) {
    if (!x_->display)
        return;
    // Only the Caps Lock bit is named as affected, so other modifiers keep their state. The lock
    // outlasts this object: neither the destructor nor LetGoOfWhatIsHeld switches it off.
    XkbLockModifiers(x_->display, XkbUseCoreKbd, LockMask, on ? LockMask : 0);
    x_->Flush();
}

std::optional<RECT> Desktop::ScreenRectOf(const std::wstring& title) {
    if (!x_->display)
        return std::nullopt;
    Display* d = x_->display;
    const std::vector<std::uint64_t> titled = WindowsTitled(title);
    if (titled.empty())
        return std::nullopt;
    // Of several windows with the same title, the first in the window manager's list is taken.
    const ::Window client = titled.front();
    XWindowAttributes attributes{};
    ::Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent, which may be the window manager's
    // frame, so the client's corner is translated to the root. A corner at (100, 130) with a size
    // of 400 by 300 gives {100, 130, 500, 430}.
    if (!XGetWindowAttributes(d, client, &attributes) ||
        !XTranslateCoordinates(d, client, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return std::nullopt;
    return RECT{x, y, x + attributes.width, y + attributes.height};
}

// An empty title also matches windows that have no _NET_WM_NAME, as TitleOf reads those as empty.
std::vector<std::uint64_t> Desktop::WindowsTitled(const std::wstring& title) {
    std::vector<std::uint64_t> titled;
    if (!x_->display)
        return titled;
    for (const ::Window client : ClientWindows(x_->display))
        if (TitleOf(x_->display, client) == title)
            titled.push_back(client);
    return titled;
}

std::optional<std::wstring> Desktop::FocusedTitle() {
    if (!x_->display)
        return std::nullopt;
    Display* d = x_->display;
    const ::Window root = DefaultRootWindow(d);
    const std::vector<::Window> listed = ClientWindows(d);
    const std::set<::Window> clients(listed.begin(), listed.end());
    ::Window window = 0;
    int revert = 0;
    // The answer may be no window (0) or PointerRoot instead of a real window; the loop then does
    // not run and the result is nothing.
    XGetInputFocus(d, &window, &revert);
    // The focus may rest on a window inside the client: up to the client.
    while (window != 0 && window != PointerRoot && window != root) {
        if (clients.count(window))
            return TitleOf(d, window);
        ::Window parentRoot = 0, parent = 0, *children = nullptr;
        unsigned int childCount = 0;
        if (!XQueryTree(d, window, &parentRoot, &parent, &children, &childCount))
            return std::nullopt;
        // Only the parent is wanted, but Xlib allocates the list of children at each step, and it
        // has to be freed.
        if (children)
            XFree(children);
        window = parent;
    }
    return std::nullopt;
}

// Looks only at direct children of the root. Override-redirect is the mark by which a window asks
// the window manager to leave it alone, as menus do.
int Desktop::PopupsShown() {
    if (!x_->display)
        return 0;
    Display* d = x_->display;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return 0;
    const int screenWidth = DisplayWidth(d, DefaultScreen(d)), screenHeight = DisplayHeight(d, DefaultScreen(d));
    int shown = 0;
    // A window counts when at least one pixel column and row lie on the screen: at x = -100 a
    // width of 100 ends at 0 and is left out, while a width of 120 counts.
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        // Off the screen, a mapped window shows nothing (the window manager keeps one there of its own).
        if (XGetWindowAttributes(d, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.x + attributes.width > 0 &&
            attributes.y + attributes.height > 0 && attributes.x < screenWidth && attributes.y < screenHeight)
            ++shown;
    }
    if (children)
        XFree(children);
    return shown;
}

int Desktop::LogicalDpi() {
    if (!x_->display)
        return 0;
    const std::vector<unsigned char> bytes =
        Property(x_->display, DefaultRootWindow(x_->display), XA_RESOURCE_MANAGER, XA_STRING);
    // The copy into a string gives atoi the terminating zero it needs.
    const std::string resources(bytes.begin(), bytes.end());
    const std::size_t at = resources.find("Xft.dpi:");
    // 8 is the length of "Xft.dpi:". atoi skips the blank or tab that follows, so "Xft.dpi:\t96"
    // gives 96, and a value that is not a number gives 0.
    return at == std::string::npos ? 0 : std::atoi(resources.c_str() + at + 8);
}

int DifferentPixels(const Picture& a, const Picture& b) {
    // Pictures of different sizes count as wholly different: 10 by 10 against 10 by 20 gives 100 +
    // 200 = 300.
    if (a.width != b.width || a.height != b.height)
        return a.width * a.height + b.width * b.height;
    int different = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        different += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return different;
}

}  // namespace x11_test
