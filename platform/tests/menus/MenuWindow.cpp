/*
 * Gives each menu test a visible window, drives it with simulated keys and records the menu
 * messages and commands that come of them. The static window procedure reaches the running test
 * through current_, appends what it sees to log_, and then lets onMessage_ answer before the
 * default handling does. Key, Press and Tap end with a pump, so their effects are in the log when
 * they return. Received and Commands then read the log, which grows until a test clears it.
 */
#include "MenuWindow.h"

#include "tests/support/PumpMessages.h"

namespace menus_test {

// Set only while a test is between SetUp and TearDown; with null here, Proc leaves every message
// to the default handling.
MenuWindowTest* MenuWindowTest::current_ = nullptr;

// The caller owns the bitmap and has to delete it.
HBITMAP Section(COLORREF colour, bool halfTransparent) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 16;
    // A negative height makes the rows run top down, so pixel (x, y) is at y * 16 + x.
    info.bmiHeader.biHeight = -16;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* pixels = static_cast<DWORD*>(bits);
    // COLORREF keeps red in its lowest byte, while the pixel wants it above green and blue: RGB(0,
    // 200, 0) becomes 0xFF00C800.
    const DWORD opaque = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * 16 + x] = halfTransparent && x >= 8 ? 0u : opaque;
    return bitmap;
}

void MenuWindowTest::SetUp() {
    current_ = this;
    // The class is registered once per process and shared by the tests after that.
    static ATOM registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = &MenuWindowTest::Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = L"MenuTestWindow";
        return RegisterClassExW(&wc);
    }();
    ASSERT_NE(registered, 0);
    window_ = CreateWindowExW(0, L"MenuTestWindow", L"Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    SetForegroundWindow(window_);
    SetFocus(window_);
    Pump();
    // Drops what showing and focusing the window logged, so a test starts from an empty log.
    log_.clear();
}

void MenuWindowTest::TearDown() {
    // A test that stopped half way may leave a modifier down, which would change the keys of the
    // next one.
    for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
        platform::SimulateKey(vk, false);
    Pump();
    HMENU menu = GetMenu(window_);
    DestroyWindow(window_);
    if (menu)
        DestroyMenu(menu);
    if (accelerators_)
        DestroyAcceleratorTable(accelerators_);
    current_ = nullptr;
}

void MenuWindowTest::Key(int vk, bool down) {
    platform::SimulateKey(vk, down);
    Pump();
}

void MenuWindowTest::Press(std::initializer_list<int> keys) {
    for (int vk : keys)
        platform::SimulateKey(vk, true);
    // Walks back from the end: for Alt and E the order is Alt down, E down, E up, Alt up.
    for (auto it = keys.end(); it != keys.begin();)
        platform::SimulateKey(*--it, false);
    Pump();
}

void MenuWindowTest::Tap(const std::vector<int>& keys) {
    for (int vk : keys) {
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
    }
    Pump();
}

void MenuWindowTest::Pump() {
    test::PumpMessages(
        [this](MSG& msg) { return accelerators_ && TranslateAcceleratorW(window_, accelerators_, &msg); });
}

// The order is that of the log, whatever the order of `kinds`.
std::vector<Seen> MenuWindowTest::Received(std::initializer_list<UINT> kinds) const {
    std::vector<Seen> out;
    for (const Seen& s : log_)
        for (UINT kind : kinds)
            if (s.message == kind)
                out.push_back(s);
    return out;
}

std::vector<UINT> MenuWindowTest::Commands() const {
    std::vector<UINT> ids;
    for (const Seen& s : Received({WM_COMMAND}))
        ids.push_back(LOWORD(s.wParam));
    return ids;
}

LRESULT CALLBACK MenuWindowTest::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MenuWindowTest* test = current_;
    // Child windows that tests create with this same class are not logged and do not reach
    // onMessage_. Nor are messages sent during creation, as window_ is still null then.
    if (test && hwnd == test->window_) {
        switch (message) {
        case WM_COMMAND:
        case WM_SYSCOMMAND:
        case WM_INITMENU:
        case WM_INITMENUPOPUP:
        case WM_MENUSELECT:
        case WM_MENUCHAR:
        case WM_ENTERMENULOOP:
        case WM_EXITMENULOOP:
        case WM_UNINITMENUPOPUP:
            test->log_.push_back(Seen{message, wParam, lParam});
            break;
        default:
            break;
        }
        // Runs after the logging, so a message that the test answers itself is still in log_. It
        // is offered every message, not only the logged kinds.
        if (test->onMessage_)
            if (std::optional<LRESULT> answer = test->onMessage_(message, wParam, lParam))
                return *answer;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace menus_test
