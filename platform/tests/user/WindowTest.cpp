// Windows: classes, creation and destruction in Windows' message order, the
// tree, geometry, text, window data, hooks and message-only windows.
#include "RecordingWindows.h"

#include "platform/user/platformwindow.h"
#include "platform/win32/errors.h"
#include "platform/win32/utf8.h"

#include <QWidget>

#include <thread>

namespace user_platform_window_test {

using recording::Messages;

namespace {

// Drives windows through the Win32 calls and compares the messages they receive, their place in
// the tree and their rectangles with what Windows gives. The recording helpers create the windows
// and log what reaches them; a test clears the log just before the step it examines, then filters
// the log by window and message, so that only the order of the listed messages counts. A handler
// can be set to answer a message in the window's place, which the tests use to refuse creation,
// change a position or return a known result. Hooks and replaced window procedures are plain
// functions, so they share state with their tests through globals.
class Windows : public recording::Test {};

// Leaves every message to the default handling, for a test that needs a class of its own and looks
// at no messages.
LRESULT CALLBACK PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// The two forms use different origins: a window rectangle is in screen coordinates, even for a
// child, while a client rectangle starts at 0,0 and so holds just a width and a height.
RECT Rect(HWND hwnd, bool client = false) {
    RECT r{};
    if (client)
        GetClientRect(hwnd, &r);
    else
        GetWindowRect(hwnd, &r);
    return r;
}

// RECT is a C structure without comparison. As this operator sits in an unnamed namespace and RECT
// in the global one, EXPECT_EQ's templates would not find it, which is why the tests write
// EXPECT_TRUE(a == b).
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST_F(Windows, ClassesAreFoundWithoutCaseAndRegisteredOnce) {
    WNDCLASSW c{};
    c.lpfnWndProc = PlainProc;
    c.style = CS_DBLCLKS;
    c.lpszClassName = L"OrvalenTestClass";
    ATOM atom = RegisterClassW(&c);
    ASSERT_NE(atom, 0);
    EXPECT_EQ(RegisterClassW(&c), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

    WNDCLASSW info{};
    // The same name in capitals finds the class registered above.
    ASSERT_TRUE(GetClassInfoW(nullptr, L"ORVALENTESTCLASS", &info));
    EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS));
    // The atom stands in for the class name, packed into the pointer argument.
    HWND byAtom = CreateWindowExW(0, MAKEINTATOM(atom), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(byAtom);
    wchar_t name[64];
    // The count leaves out the terminating null: "OrvalenTestClass" has 16 characters.
    EXPECT_EQ(GetClassNameW(byAtom, name, 64), 16);
    EXPECT_STREQ(name, L"OrvalenTestClass");
    EXPECT_FALSE(UnregisterClassW(L"OrvalenTestClass", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    // The class can go only after its last window, so the same call that failed above succeeds
    // next.
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClassW(L"OrvalenTestClass", nullptr));
    EXPECT_EQ(CreateWindowExW(0, L"OrvalenTestClass", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(Windows, VisibleChildIsCreatedInWindowsMessageOrder) {
    HWND parent = recording::Popup(RECT{0, 0, 200, 200});
    recording::Log().clear();
    HWND child = recording::Child(parent, 7, RECT{10, 20, 110, 70});
    ASSERT_TRUE(child);
    // Lists more messages than the child is expected to get: WM_GETMINMAXINFO, WM_PARENTNOTIFY and
    // WM_ACTIVATE are filtered for as well, so that one of them reaching the child breaks the
    // comparison.
    const std::set<UINT> creation{WM_GETMINMAXINFO, WM_NCCREATE,   WM_NCCALCSIZE,        WM_CREATE,
                                  WM_SIZE,          WM_MOVE,       WM_SHOWWINDOW,        WM_WINDOWPOSCHANGING,
                                  WM_WINDOWPOSCHANGED, WM_PARENTNOTIFY, WM_ACTIVATE};
    EXPECT_EQ(Messages(child, creation),
              (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                                 WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
    auto notices = recording::Records(parent, {WM_PARENTNOTIFY});
    ASSERT_EQ(notices.size(), 1u);
    // The low word says what happened, the high word carries the child's id, 7.
    EXPECT_EQ(notices[0].wParam, MAKEWPARAM(WM_CREATE, 7));
    EXPECT_EQ(reinterpret_cast<HWND>(notices[0].lParam), child);
    auto sizes = recording::Records(child, {WM_SIZE, WM_MOVE});
    // WM_SIZE comes first and packs the client size, 110 - 10 by 70 - 20; WM_MOVE then packs the
    // position within the parent's client area.
    EXPECT_EQ(sizes[0].lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(sizes[1].lParam, MAKELPARAM(10, 20));
}

TEST_F(Windows, VisibleTopLevelWindowIsActivatedWhileBeingShown) {
    HWND hwnd = recording::Create(0, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{50, 50, 350, 250});
    ASSERT_TRUE(hwnd);
    // Activation and focus fall between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED, that is,
    // inside the change of position that shows the window.
    EXPECT_EQ(Messages(hwnd, {WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                              WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}),
              (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SHOWWINDOW, WM_WINDOWPOSCHANGING,
                                 WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_WINDOWPOSCHANGED}));
    EXPECT_EQ(GetActiveWindow(), hwnd);
    EXPECT_EQ(GetFocus(), hwnd);
    // The caller did not ask for this style; creation adds it to a top-level window.
    EXPECT_TRUE(GetWindowLongW(hwnd, GWL_STYLE) & WS_CLIPSIBLINGS);
}

TEST_F(Windows, DestroyOrderIsDestroyParentFirstAndNcDestroyChildrenFirst) {
    HWND owner = recording::Popup(RECT{0, 0, 300, 300});
    HWND owned = recording::Create(0, WS_POPUP | WS_VISIBLE, RECT{10, 10, 50, 50}, owner);
    HWND child = recording::Child(owner, 1, RECT{0, 0, 100, 100});
    HWND grandChild = recording::Child(child, 2, RECT{0, 0, 50, 50});
    // An owned window is not a child: it is a top-level window tied to its owner, and goes when
    // the owner goes.
    ASSERT_EQ(GetWindow(owned, GW_OWNER), owner);
    recording::Log().clear();
    ASSERT_TRUE(DestroyWindow(owner));

    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& r : recording::Records(nullptr, {WM_DESTROY, WM_NCDESTROY}))
        order.emplace_back(r.hwnd, r.message);
    // The owned window is finished completely before the owner gets its own WM_DESTROY. Within the
    // tree WM_DESTROY then runs downwards, owner, child, grandchild, and WM_NCDESTROY comes back
    // up, so a parent still exists when its children's last message arrives.
    EXPECT_EQ(order, (std::vector<std::pair<HWND, UINT>>{{owned, WM_DESTROY},
                                                         {owned, WM_NCDESTROY},
                                                         {owner, WM_DESTROY},
                                                         {child, WM_DESTROY},
                                                         {grandChild, WM_DESTROY},
                                                         {grandChild, WM_NCDESTROY},
                                                         {child, WM_NCDESTROY},
                                                         {owner, WM_NCDESTROY}}));
    for (HWND h : {owner, owned, child, grandChild})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(owner));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Windows, CreateRefusedByTheWindowFailsAndFreesIt) {
    // The two messages refuse in different ways: WM_NCCREATE by answering FALSE, WM_CREATE by
    // answering -1, since 0 from WM_CREATE means to go on.
    struct Case {
        UINT refusing;
        LRESULT answer;
    };
    for (Case c : {Case{WM_NCCREATE, FALSE}, Case{WM_CREATE, -1}}) {
        recording::Log().clear();
        recording::SetHandler([&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == c.refusing)
                return c.answer;
            return std::nullopt;
        });
        EXPECT_EQ(recording::Popup(RECT{0, 0, 10, 10}), nullptr) << c.refusing;
        auto log = recording::Log();
        ASSERT_FALSE(log.empty());
        // Creation returned no handle, so the log supplies it: the half-made window must have
        // received WM_NCDESTROY as its last message and its handle must be dead.
        EXPECT_EQ(log.back().message, static_cast<UINT>(WM_NCDESTROY)) << c.refusing;
        EXPECT_FALSE(IsWindow(log.back().hwnd));
    }
}

TEST_F(Windows, TreeFollowsCreationOrderAndStacking) {
    HWND parent = recording::Popup(RECT{0, 0, 300, 300}, WS_POPUP);
    HWND first = recording::Child(parent, 101, RECT{0, 0, 10, 10});
    HWND second = recording::Child(parent, 102, RECT{0, 0, 10, 10});
    HWND third = recording::Child(parent, 103, RECT{0, 0, 10, 10});
    // A new child goes below its siblings, so the first one created is on top, and GW_CHILD gives
    // the topmost child.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(third, GW_HWNDPREV), second);
    EXPECT_EQ(GetWindow(third, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(parent, 102), second);
    EXPECT_EQ(GetDlgCtrlID(third), 103);
    EXPECT_EQ(GetParent(second), parent);
    EXPECT_TRUE(IsChild(parent, third));
    EXPECT_EQ(GetAncestor(third, GA_ROOT), parent);

    // From the top the order goes first, second, third to third, first, second here; then first,
    // third, second, as a window is put just below the one named; and finally third, second,
    // first.
    SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), third);
    SetWindowPos(third, first, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), third);
    SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), third);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), first);

    HWND other = recording::Popup(RECT{0, 0, 10, 10}, WS_POPUP);
    // The answer is the parent the window had before.
    EXPECT_EQ(SetParent(second, other), parent);
    EXPECT_EQ(GetParent(second), other);
    EXPECT_FALSE(IsChild(parent, second));
}

TEST_F(Windows, ClientAreaLeavesOutBordersEdgesAndCaption) {
    struct Case {
        DWORD style;
        DWORD exStyle;
        RECT client;  // in window coordinates
    };
    // Each rectangle is the 200 by 100 window less its frame. A vertical scroll bar takes 17 on
    // the right: 200 - 17 = 183. With both bars inside a client edge of 2, the right is 200 - 2 -
    // 17 = 181 and the bottom 100 - 2 - 17 = 81. A caption of 23 below a border of 3 puts the top
    // at 26.
    const Case cases[] = {
        {WS_CHILD, 0, {0, 0, 200, 100}},
        {WS_CHILD | WS_BORDER, 0, {1, 1, 199, 99}},
        {WS_CHILD, WS_EX_CLIENTEDGE, {2, 2, 198, 98}},
        {WS_CHILD, WS_EX_STATICEDGE, {1, 1, 199, 99}},
        {WS_CHILD | WS_BORDER, WS_EX_CLIENTEDGE, {3, 3, 197, 97}},
        {WS_CHILD | WS_VSCROLL, 0, {0, 0, 183, 100}},
        {WS_CHILD | WS_HSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE, {2, 2, 181, 81}},
        {WS_CHILD | WS_CAPTION, 0, {3, 26, 197, 97}},
        {WS_CHILD | WS_THICKFRAME, 0, {8, 8, 192, 92}},
    };
    HWND parent = recording::Popup(RECT{0, 0, 400, 400}, WS_POPUP);
    for (const Case& c : cases) {
        HWND hwnd = recording::Create(c.exStyle, c.style, RECT{0, 0, 200, 100}, parent);
        RECT client = Rect(hwnd, true);
        POINT origin{0, 0};
        ClientToScreen(hwnd, &origin);
        RECT window = Rect(hwnd);
        // The client rectangle has its origin at 0,0, so the client's place on the screen less the
        // window's corner gives the offset, and the client's width and height are added to it.
        RECT inWindow{origin.x - window.left, origin.y - window.top, origin.x - window.left + client.right,
                      origin.y - window.top + client.bottom};
        EXPECT_TRUE(inWindow == c.client) << std::hex << c.style << " " << c.exStyle << std::dec << ": "
                                          << inWindow.left << "," << inWindow.top << "," << inWindow.right << ","
                                          << inWindow.bottom;
        // AdjustWindowRectEx gives back the window for the client, scroll bars aside.
        if (!(c.style & (WS_VSCROLL | WS_HSCROLL))) {
            // Grows the client outwards by the frame: {3, 26, 197, 97} with a caption must come
            // back as {0, 0, 200, 100}. FALSE means that there is no menu to allow for.
            RECT adjusted = c.client;
            AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
            EXPECT_TRUE(adjusted == (RECT{0, 0, 200, 100})) << std::hex << c.style << " " << c.exStyle;
        }
    }
}

TEST_F(Windows, CoordinatesMapThroughNestedClientAreas) {
    HWND top = recording::Popup(RECT{100, 50, 500, 450}, WS_POPUP | WS_VISIBLE | WS_BORDER);
    HWND child = recording::Child(top, 1, RECT{10, 20, 210, 220}, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    HWND inner = recording::Child(child, 2, RECT{5, 6, 50, 60});
    POINT p{0, 0};
    ClientToScreen(inner, &p);
    // 100 + 1 (border) + 10 + 2 (edge) + 5, 50 + 1 + 20 + 2 + 6
    EXPECT_EQ(p.x, 118);
    EXPECT_EQ(p.y, 79);
    ScreenToClient(top, &p);
    // The top window's client area begins at 101,51 on the screen, inside its border: 118 - 101 =
    // 17 and 79 - 51 = 28.
    EXPECT_EQ(p.x, 17);
    EXPECT_EQ(p.y, 28);
    POINT q{0, 0};
    // Maps straight from one client area to the other and must agree with the way through the
    // screen above. The return value packs the shift applied, x in the low word and y in the high
    // word.
    int offsets = MapWindowPoints(inner, top, &q, 1);
    EXPECT_EQ(q.x, 17);
    EXPECT_EQ(q.y, 28);
    EXPECT_EQ(offsets, MAKELONG(17, 28));
    // The child's outer corner lies at 100 + 1 + 10 and 50 + 1 + 20; its own edge counts only for
    // what is inside it.
    EXPECT_TRUE(Rect(child) == (RECT{111, 71, 311, 271}));
}

TEST_F(Windows, MovingSendsPositionChangesAndNewClientSize) {
    HWND parent = recording::Popup(RECT{0, 0, 400, 400}, WS_POPUP);
    HWND child = recording::Child(parent, 1, RECT{0, 0, 100, 100}, WS_CHILD | WS_VISIBLE | WS_BORDER);
    recording::Log().clear();
    MoveWindow(child, 10, 10, 150, 120, TRUE);
    EXPECT_EQ(Messages(child, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    auto size = recording::Records(child, {WM_SIZE});
    // The border takes 1 on each side, so 150 by 120 leaves a client of 148 by 118.
    EXPECT_EQ(size.back().lParam, MAKELPARAM(148, 118));
    // A move alone keeps the size: no WM_NCCALCSIZE, no WM_SIZE.
    recording::Log().clear();
    // The zero width and height are ignored because of SWP_NOSIZE.
    SetWindowPos(child, nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(Messages(child, {WM_NCCALCSIZE, WM_MOVE, WM_SIZE}), (std::vector<UINT>{WM_MOVE}));
    // The window may change the position it is given.
    recording::SetHandler([](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        // The LPARAM points to the very position about to be applied, so writing to it changes the
        // outcome: 300 was asked for, 77 is what the window gets.
        if (m == WM_WINDOWPOSCHANGING)
            reinterpret_cast<WINDOWPOS*>(l)->cx = 77;
        return std::nullopt;
    });
    MoveWindow(child, 20, 20, 300, 300, TRUE);
    EXPECT_EQ(Rect(child).right - Rect(child).left, 77);
}

TEST_F(Windows, DeferredPositionsAreAppliedTogether) {
    HWND parent = recording::Popup(RECT{0, 0, 400, 400}, WS_POPUP);
    HWND a = recording::Child(parent, 1, RECT{0, 0, 10, 10});
    HWND b = recording::Child(parent, 2, RECT{0, 0, 10, 10});
    HDWP batch = BeginDeferWindowPos(2);
    // The batch handle is taken anew from each call, because a call may return a different one.
    batch = DeferWindowPos(batch, a, nullptr, 5, 5, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, b, nullptr, 30, 30, 40, 40, SWP_NOZORDER);
    // A second entry for the same window is merged with the first: the place 5,5 stays, as
    // SWP_NOMOVE ignores the zeros, and the size becomes 25, which gives {5, 5, 30, 30}.
    batch = DeferWindowPos(batch, a, nullptr, 0, 0, 25, 25, SWP_NOZORDER | SWP_NOMOVE);
    // Nothing moves until the batch is ended.
    EXPECT_TRUE(Rect(a) == (RECT{0, 0, 10, 10}));
    ASSERT_TRUE(EndDeferWindowPos(batch));
    EXPECT_TRUE(Rect(a) == (RECT{5, 5, 30, 30}));
    EXPECT_TRUE(Rect(b) == (RECT{30, 30, 70, 70}));
}

TEST_F(Windows, TextGoesThroughMessagesOnTheOwnerThread) {
    HWND hwnd = recording::Popup(RECT{0, 0, 10, 10}, WS_POPUP);
    ASSERT_TRUE(SetWindowTextW(hwnd, L"Flags \u00e4\u20ac"));
    wchar_t text[32];
    EXPECT_EQ(GetWindowTextW(hwnd, text, 32), 8);
    EXPECT_STREQ(text, L"Flags \u00e4\u20ac");
    // A buffer of 4 holds 3 characters and the terminating null; the count leaves out the null.
    EXPECT_EQ(GetWindowTextW(hwnd, text, 4), 3);
    EXPECT_STREQ(text, L"Fla");
    EXPECT_EQ(GetWindowTextLengthW(hwnd), 8);
    EXPECT_EQ(Messages(hwnd, {WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH}),
              (std::vector<UINT>{WM_SETTEXT, WM_GETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH}));
    // Another thread reads the stored text without a message.
    recording::Log().clear();
    std::wstring seen;
    // The owner thread sits in join and handles no messages, so a WM_GETTEXT sent to it from here
    // would never be answered and the test would hang.
    std::thread([&] {
        wchar_t buffer[32];
        GetWindowTextW(hwnd, buffer, 32);
        seen = buffer;
    }).join();
    EXPECT_EQ(seen, L"Flags \u00e4\u20ac");
    EXPECT_TRUE(Messages(hwnd, {WM_GETTEXT}).empty());
}

// A title holding a file name that is not UTF-8: the window keeps it exactly,
// the desktop shows each such byte as "\xFF".
TEST_F(Windows, ATitleKeepsTheBytesOfANameThatIsNotUtf8AndShowsThemEscaped) {
    // The bytes FF and FE never occur in UTF-8, so the conversion has to carry them through in
    // some form that survives being stored and read back.
    const std::wstring title = platform::NativeToWide("tr\xff\xfe.ovtrace - Orvalen");
    HWND made = recording::Create(0, WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100});
    HWND set = recording::Popup(RECT{0, 0, 10, 10});
    ASSERT_TRUE(SetWindowTextW(set, title.c_str()));
    ASSERT_TRUE(SetWindowTextW(made, title.c_str()));
    // An overlapped window and a popup are both checked, as either kind can carry a title.
    for (HWND hwnd : {made, set}) {
        wchar_t text[64] = {};
        GetWindowTextW(hwnd, text, 64);
        EXPECT_EQ(std::wstring(text), title);
        ASSERT_NE(platform::user::WidgetOf(hwnd), nullptr);
        // The doubled backslashes make the expected title hold the escape as readable characters,
        // not as the bytes themselves.
        EXPECT_EQ(platform::user::WidgetOf(hwnd)->windowTitle(), QStringLiteral("tr\\xFF\\xFE.ovtrace - Orvalen"));
    }
}

namespace {
// The procedure that DoublingProc passes on to. It is a global because a window procedure is a
// plain function and can capture nothing.
WNDPROC g_original = nullptr;
// Doubles the answer to WM_USER and hands on the rest unchanged, so the result shows that both
// procedures ran.
LRESULT CALLBACK DoublingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_USER)
        return 2 * CallWindowProcW(g_original, h, m, w, l);
    return CallWindowProcW(g_original, h, m, w, l);
}
}  // namespace

TEST_F(Windows, WindowDataStylesAndSubclassing) {
    HWND hwnd = recording::Popup(RECT{0, 0, 10, 10}, WS_POPUP);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0x1234);
    EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0x1234);
    // Offset 0 is the first of the class's extra bytes. This class has none, so the answer is 0,
    // and only the error code tells that from a stored 0.
    EXPECT_EQ(GetWindowLongPtrW(hwnd, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    recording::Log().clear();
    LONG old = SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    // The call returns the style from before the change, which had no border yet.
    EXPECT_EQ(static_cast<DWORD>(old) & WS_BORDER, 0u);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), WS_POPUP | WS_BORDER);
    EXPECT_EQ(Messages(hwnd, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));

    recording::SetHandler([](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return static_cast<LRESULT>(w + 1);
        return std::nullopt;
    });
    // Installing a procedure returns the one it replaces, which DoublingProc needs in order to
    // pass messages on.
    g_original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DoublingProc)));
    // The handler answers 20 + 1 = 21, and the procedure in front doubles it to 42. With the
    // original put back, the same message gives 21.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 20, 0), 42);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_original));
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 20, 0), 21);
}

namespace {
// One entry for each creation the hook sees: the window's width and the last message logged by
// then, or 0 if none was.
std::vector<std::pair<int, UINT>> g_hookLog;
LRESULT CALLBACK CreationHook(int code, WPARAM, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        // For HCBT_CREATEWND the LPARAM leads to the creation parameters, from which the width is
        // read. A nonzero answer stops the creation.
        auto* cbt = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
        g_hookLog.emplace_back(cbt->lpcs->cx, recording::Log().empty() ? 0 : recording::Log().back().message);
        return cbt->lpcs->cx == 13 ? 1 : 0;  // refuses windows 13 wide
    }
    return 0;
}
}  // namespace

TEST_F(Windows, CreationHookSeesTheWindowBeforeItsFirstMessageAndMayRefuseIt) {
    HHOOK hook = SetWindowsHookExW(WH_CBT, CreationHook, nullptr, 0);
    ASSERT_TRUE(hook);
    g_hookLog.clear();
    // The log must be empty here, or the 0 expected for the first window would be the message of
    // an earlier one.
    recording::Log().clear();
    EXPECT_TRUE(recording::Popup(RECT{0, 0, 12, 12}, WS_POPUP));
    EXPECT_EQ(recording::Popup(RECT{0, 0, 13, 13}, WS_POPUP), nullptr);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    // The same width succeeds once the hook is gone, and the two entries counted below show that
    // the hook was not called for this window.
    EXPECT_TRUE(recording::Popup(RECT{0, 0, 13, 13}, WS_POPUP));
    ASSERT_EQ(g_hookLog.size(), 2u);
    EXPECT_EQ(g_hookLog[0], std::make_pair(12, 0u));
}

TEST_F(Windows, MessageOnlyWindowWorksOnAnyThreadAndStaysItsThreads) {
    HWND hwnd = nullptr;
    // Set only after hwnd is written, so the test's thread may read the handle once it sees true.
    std::atomic<bool> created{false};
    std::atomic<int> handled{0};
    std::thread worker([&] {
        WNDCLASSW c{};
        // The lambda captures nothing and can therefore serve as a window procedure. The exit code
        // travels in the message's WPARAM.
        c.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == WM_USER) {
                PostQuitMessage(static_cast<int>(w));
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        };
        c.lpszClassName = L"WorkerMessageWindow";
        RegisterClassW(&c);
        hwnd = CreateWindowExW(0, L"WorkerMessageWindow", L"ThreadMsgWnd", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
        created = true;
        MSG msg;
        // GetMessageW returns 0 for WM_QUIT and so ends the loop, leaving the exit code 5 in
        // msg.wParam.
        while (GetMessageW(&msg, nullptr, 0, 0))
            DispatchMessageW(&msg);
        handled = static_cast<int>(msg.wParam);
        // Must happen on this thread, since a window can be destroyed only by the thread that
        // created it.
        DestroyWindow(hwnd);
    });
    while (!created)
        std::this_thread::yield();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // Created under HWND_MESSAGE, yet it reports no parent.
    EXPECT_EQ(GetParent(hwnd), nullptr);
    EXPECT_FALSE(DestroyWindow(hwnd));  // only its own thread may destroy it
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Posting works from any thread and wakes the worker's loop, whose procedure then asks it to
    // quit.
    PostMessageW(hwnd, WM_USER, 5, 0);
    worker.join();
    EXPECT_EQ(handled.load(), 5);
    EXPECT_FALSE(IsWindow(hwnd));
    // Waits until the worker has been joined, as a class with a living window cannot be
    // unregistered.
    UnregisterClassW(L"WorkerMessageWindow", nullptr);
}

TEST_F(Windows, ShowHideMaximiseAndRestore) {
    HWND hwnd = recording::Create(0, WS_OVERLAPPEDWINDOW, RECT{20, 20, 220, 120});
    EXPECT_FALSE(IsWindowVisible(hwnd));
    // ShowWindow answers whether the window was visible before the call, not whether it worked:
    // FALSE here, TRUE for the hide at the end.
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(hwnd));
    recording::Log().clear();
    ShowWindow(hwnd, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(hwnd));
    auto sizes = recording::Records(hwnd, {WM_SIZE});
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back().wParam, SIZE_MAXIMIZED);
    MONITORINFO info{sizeof(info), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    // A maximised window fills the work area of its monitor exactly, with no frame hanging over.
    EXPECT_TRUE(Rect(hwnd) == info.rcWork);
    ShowWindow(hwnd, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(hwnd));
    // Restoring brings back the rectangle from before maximising, so that one has to be remembered
    // meanwhile.
    EXPECT_TRUE(Rect(hwnd) == (RECT{20, 20, 220, 120}));
    // The first field is the structure's length, which the caller sets before the call.
    WINDOWPLACEMENT placement{sizeof(placement), 0, 0, {}, {}, {}};
    ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    recording::Log().clear();
    EXPECT_TRUE(ShowWindow(hwnd, SW_HIDE));
    EXPECT_EQ(Messages(hwnd, {WM_SHOWWINDOW}), (std::vector<UINT>{WM_SHOWWINDOW}));
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

}  // namespace user_platform_window_test
