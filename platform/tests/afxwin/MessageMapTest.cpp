// Message maps: every handler shape gets its parameters unpacked as the
// class library does; commands, notifications and reflection route as they
// should.
#include "platform/afxwin/afxwin.h"
#include "platform/user/simulate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_message_map_test {

namespace {

constexpr UINT kCustom = WM_USER + 5;
constexpr UINT kUnhandled = WM_USER + 9;
// The number is handed out by the system at run time, so this cannot be constexpr as the other
// messages are.
const UINT kRegistered = ::RegisterWindowMessageW(L"ProbeRegistered");

// Handlers append here and the tests compare the whole vector, so an extra or repeated call fails
// a case just as a missing one does. Clear it before sending.
std::vector<std::string> g_log;

void Log(const std::string& line) { g_log.push_back(line); }

// Compares window handles and not object addresses, so it also works for the object a handler gets
// for a window that has no CWnd of its own.
std::string Name(const CWnd* wnd, HWND self) {
    if (!wnd)
        return "null";
    return wnd->m_hWnd == self ? "self" : "other";
}

// A control that takes some of its own notifications back from its parent.
class CReflecting : public CWnd {
public:
    // Set by the test for each case: TRUE makes OnReflectedEx decline, so that the parent gets its
    // turn.
    BOOL passOn = FALSE;

protected:
    afx_msg void OnReflectedChange() { Log("reflected command"); }
    // The return value decides the routing. TRUE ends it at the control; FALSE lets the parent's
    // map be searched too, which logs "reflected ex" and then "control 6".
    afx_msg BOOL OnReflectedEx() {
        Log("reflected ex");
        return !passOn;
    }
    // The value stored through the pointer becomes the result of the WM_NOTIFY sent to the parent,
    // here 11.
    afx_msg void OnReflectedNotify(NMHDR*, LRESULT* result) {
        Log("reflected notify");
        *result = 11;
    }
    void DrawItem(LPDRAWITEMSTRUCT item) { Log("draw item " + std::to_string(item->itemID)); }
    DECLARE_MESSAGE_MAP()
};

// The reflecting entries name a code but no id, because the control answers for itself whatever id
// its parent gave it.
BEGIN_MESSAGE_MAP(CReflecting, CWnd)
    ON_CONTROL_REFLECT(5, OnReflectedChange)
    ON_CONTROL_REFLECT_EX(6, OnReflectedEx)
    ON_NOTIFY_REFLECT(0xF002, OnReflectedNotify)
    ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

class CProbeBase : public CWnd {
protected:
    afx_msg void OnBaseCommand() { Log("base 102"); }
    // The derived class has its own WM_SIZE entry, so this line must not show up in the log. If it
    // does, the base map was searched first or as well.
    afx_msg void OnSize(UINT nType, int cx, int cy) { Log("base size"); }
    DECLARE_MESSAGE_MAP()
};

// Command 102 has no entry in CProbe's map, so it is found by going on from there to this one.
BEGIN_MESSAGE_MAP(CProbeBase, CWnd)
    ON_COMMAND(102, OnBaseCommand)
    ON_WM_SIZE()
END_MESSAGE_MAP()

class CProbe : public CProbeBase {
public:
    bool failCreate = false;

protected:
    // Returning -1 refuses the window, and CreateEx then fails. The logged width tells which
    // window was being made.
    afx_msg int OnCreate(LPCREATESTRUCT cs) {
        Log("create " + std::to_string(cs->cx));
        return failCreate ? -1 : 0;
    }
    afx_msg void OnSize(UINT nType, int cx, int cy) {
        Log("size " + std::to_string(nType) + " " + std::to_string(cx) + " " + std::to_string(cy));
    }
    // The coordinates are signed 16-bit halves of lParam. An x of -5 travels as 65531 and has to
    // come out as -5. The flags MK_LBUTTON and MK_SHIFT, 1 and 4, log as 5.
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point) {
        Log("lbuttondown " + std::to_string(nFlags) + " " + std::to_string(point.x) + " " + std::to_string(point.y));
    }
    // The flags are the low word of wParam and the delta is the high word, read as signed: -120
    // must not turn into 65416. TRUE comes back to the sender as 1.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) {
        Log("wheel " + std::to_string(nFlags) + " " + std::to_string(zDelta) + " " + std::to_string(pt.x));
        return TRUE;
    }
    // For lParam 0x001E0001 the low word is the repeat count, 1, and the high word is the flags,
    // 0x1E or 30.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
        Log("keydown " + std::to_string(nChar) + " " + std::to_string(nRepCnt) + " " + std::to_string(nFlags));
    }
    // Hit-test codes can be negative, but the parameter is unsigned. The cast back to int makes
    // HTERROR log as -2. The high word of lParam carries the mouse message, 513 for
    // WM_LBUTTONDOWN.
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
        Log("setcursor " + Name(pWnd, m_hWnd) + " " + std::to_string(static_cast<int>(nHitTest)) + " " +
            std::to_string(message));
        return TRUE;
    }
    // The sum checks both parameters through the result: 2 and 3 give 5.
    afx_msg LRESULT OnCustom(WPARAM wParam, LPARAM lParam) {
        Log("custom");
        return static_cast<LRESULT>(wParam) + lParam;
    }
    afx_msg LRESULT OnRegistered(WPARAM wParam, LPARAM) {
        Log("registered " + std::to_string(wParam));
        return static_cast<LRESULT>(wParam * 10);
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent) { Log("timer " + std::to_string(nIDEvent)); }
    afx_msg void OnSetFocus(CWnd* pOldWnd) { Log("setfocus " + Name(pOldWnd, m_hWnd)); }
    afx_msg UINT OnGetDlgCode() {
        Log("dlgcode");
        return DLGC_WANTALLKEYS;
    }
    // The pointer is null when lParam is 0, which is how a window's own scroll bar reports, as
    // opposed to a scroll bar control.
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
        Log("vscroll " + std::to_string(nSBCode) + " " + std::to_string(nPos) + " " +
            (pScrollBar ? "bar" : "null"));
    }
    // The code logs in decimal, so 0xF000 reads 61440. The 7 stored here is what the sender gets
    // back.
    afx_msg void OnValueChanged(NMHDR* header, LRESULT* result) {
        Log("notify " + std::to_string(header->idFrom) + " " + std::to_string(header->code));
        *result = 7;
    }
    // Leaves the result alone, so a handled notification still answers 0. The log, not the result,
    // shows that it was handled.
    afx_msg void OnRangeNotify(UINT id, NMHDR*, LRESULT*) { Log("range " + std::to_string(id)); }
    afx_msg void OnGo() { Log("go"); }
    // FALSE means not handled, so routing goes on. No other entry takes 101, and the sender sees 0
    // although this handler ran.
    afx_msg BOOL OnMaybe(UINT id) {
        Log("maybe " + std::to_string(id));
        return FALSE;
    }
    afx_msg void OnControl() { Log("control"); }
    afx_msg void OnControl6() { Log("control 6"); }
    afx_msg void OnNotify2(NMHDR*, LRESULT*) { Log("parent notify"); }
    DECLARE_MESSAGE_MAP()
};

// Both ends of the range 3800 to 3803 belong to it: 3802 is routed, 3804 finds no entry. Code 5 of
// control 201 has an entry here as well as in CReflecting, so the log tells which of the two took
// it.
BEGIN_MESSAGE_MAP(CProbe, CProbeBase)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_SETCURSOR()
    ON_MESSAGE(kCustom, OnCustom)
    ON_REGISTERED_MESSAGE(kRegistered, OnRegistered)
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
    ON_WM_GETDLGCODE()
    ON_WM_VSCROLL()
    ON_NOTIFY(0xF000, 3805, OnValueChanged)
    ON_NOTIFY_RANGE(0xF001, 3800, 3803, OnRangeNotify)
    ON_NOTIFY(0xF002, 3806, OnNotify2)
    ON_COMMAND(100, OnGo)
    ON_COMMAND_EX(101, OnMaybe)
    ON_CONTROL(5, 200, OnControl)
    ON_CONTROL(5, 201, OnControl)
    ON_CONTROL(6, 201, OnControl6)
END_MESSAGE_MAP()

// A parent that handles its controls' notifications by the family macros.
class CControlsParent : public CWnd {
protected:
    afx_msg void OnClicked() { Log("clicked"); }
    afx_msg void OnDoubleClicked() { Log("double clicked"); }
    afx_msg void OnEditChange() { Log("edit change"); }
    afx_msg void OnEditKillFocus() { Log("edit kill focus"); }
    afx_msg void OnListSelChange() { Log("list sel change"); }
    afx_msg void OnListDoubleClick() { Log("list double click"); }
    afx_msg void OnComboSelChange() { Log("combo sel change"); }
    DECLARE_MESSAGE_MAP()
};

// The codes alone are not unique: LBN_SELCHANGE and CBN_SELCHANGE are both 1, so the ids 12 and 13
// have to tell them apart.
BEGIN_MESSAGE_MAP(CControlsParent, CWnd)
    ON_BN_CLICKED(10, OnClicked)
    ON_BN_DOUBLECLICKED(10, OnDoubleClicked)
    ON_EN_CHANGE(11, OnEditChange)
    ON_EN_KILLFOCUS(11, OnEditKillFocus)
    ON_LBN_SELCHANGE(12, OnListSelChange)
    ON_LBN_DBLCLK(12, OnListDoubleClick)
    ON_CBN_SELCHANGE(13, OnComboSelChange)
END_MESSAGE_MAP()

class MessageMaps : public ::testing::Test {
protected:
    // The first clear drops what an earlier test left, the second what creating the window logged,
    // such as OnCreate's line. A failed assertion here keeps the test body from running.
    void SetUp() override {
        g_log.clear();
        ASSERT_TRUE(probe.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr));
        g_log.clear();
    }
    // The child goes before its parent. Tests that made no child come through here too, with a
    // null handle in the control.
    void TearDown() override {
        reflecting.DestroyWindow();
        probe.DestroyWindow();
    }

    // For a child window the last argument is its id, by which the parent's map entries know it.
    // The caller gets the raw handle to put into messages.
    HWND MakeReflectingChild(int id) {
        reflecting.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &probe, static_cast<UINT>(id));
        return reflecting.m_hWnd;
    }

    CProbe probe;
    CReflecting reflecting;
};

}  // namespace

TEST_F(MessageMaps, WindowMessagesReachTheirHandlersWithTheirParameters) {
    // A plain window with no CWnd behind it, so the handlers that take a window pointer must be
    // given an object made for the handle. It logs as "other".
    HWND other = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    struct Case {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        std::string logged;  // empty: nothing handles it
        LRESULT result;
    };
    // Where a message packs several values, they differ from each other, so swapped or truncated
    // halves change the logged line. The last row checks that a message without an entry logs
    // nothing and answers 0.
    const Case cases[] = {
        {WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(120, 80), "size 2 120 80", 0},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(static_cast<WORD>(-5), 7), "lbuttondown 5 -5 7", 0},
        {WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)), MAKELPARAM(300, 400), "wheel 8 -120 300", 1},
        {WM_KEYDOWN, 'A', 0x001E0001, "keydown 65 1 30", 0},
        {WM_SETCURSOR, reinterpret_cast<WPARAM>(other), MAKELPARAM(static_cast<WORD>(HTERROR), WM_LBUTTONDOWN),
         "setcursor other -2 513", TRUE},
        {kCustom, 2, 3, "custom", 5},
        {kRegistered, 4, 0, "registered 4", 40},
        {WM_TIMER, 17, 0, "timer 17", 0},
        {WM_SETFOCUS, reinterpret_cast<WPARAM>(other), 0, "setfocus other", 0},
        {WM_GETDLGCODE, 0, 0, "dlgcode", DLGC_WANTALLKEYS},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), 0, "vscroll 5 33 null", 0},
        {kUnhandled, 0, 0, "", 0},
    };
    for (const Case& c : cases) {
        g_log.clear();
        // Sending is synchronous: the handler has run and logged by the time the result is
        // compared.
        EXPECT_EQ(probe.SendMessage(c.message, c.wParam, c.lParam), c.result) << c.logged;
        EXPECT_EQ(g_log, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
    }
    ::DestroyWindow(other);
}

TEST_F(MessageMaps, CreateRefusedByOnCreateFails) {
    // A second window, so the fixture's own probe stays intact for TearDown.
    CProbe refusing;
    refusing.failCreate = true;
    EXPECT_FALSE(refusing.CreateEx(0, nullptr, L"", WS_POPUP, 0, 0, 33, 10, nullptr, nullptr));
    EXPECT_EQ(refusing.m_hWnd, nullptr);
    // One line alone: creation stops at the refusal, before a size message is logged.
    EXPECT_EQ(g_log, (std::vector<std::string>{"create 33"}));
}

TEST_F(MessageMaps, CommandsAndNotificationsFindTheirEntries) {
    // The menu argument holds the id, 200, for a child window. This child has no CWnd object that
    // could take its notifications back, so they go to the probe's map.
    HWND child = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"", WS_CHILD, 0, 0, 1, 1, probe.m_hWnd,
                                   reinterpret_cast<HMENU>(200), nullptr, nullptr);
    struct Case {
        UINT message;
        WPARAM wParam;
        UINT code;  // WM_NOTIFY: the header's code
        std::string logged;
        LRESULT result;
    };
    // A handled command answers 1 and a declined one 0, while a notification answers what its
    // handler stored.
    const Case cases[] = {
        {WM_COMMAND, MAKEWPARAM(100, 0), 0, "go", 1},              // menu
        {WM_COMMAND, MAKEWPARAM(100, 1), 0, "go", 1},              // accelerator
        {WM_COMMAND, MAKEWPARAM(102, 0), 0, "base 102", 1},        // the base class's map
        {WM_COMMAND, MAKEWPARAM(101, 0), 0, "maybe 101", 0},       // the handler declines
        {WM_COMMAND, MAKEWPARAM(200, 5), 0, "control", 1},         // a control's notification
        {WM_NOTIFY, 3805, 0xF000, "notify 3805 61440", 7},
        {WM_NOTIFY, 3802, 0xF001, "range 3802", 0},
        {WM_NOTIFY, 3804, 0xF001, "", 0},
    };
    for (const Case& c : cases) {
        g_log.clear();
        LRESULT result = 0;
        if (c.message == WM_COMMAND) {
            // Code 0 is a menu and 1 an accelerator, and both come with a null lParam. Higher
            // codes, such as 5 for control 200, are a control's notification and need its window
            // handle.
            LPARAM from = HIWORD(c.wParam) > 1 ? reinterpret_cast<LPARAM>(child) : 0;
            result = probe.SendMessage(WM_COMMAND, c.wParam, from);
        } else {
            // The header's id is set to the same value as wParam. The child was created with id
            // 200, so finding the entry for 3805 shows that the id is taken from the message and
            // not asked of the window.
            NMHDR header{child, c.wParam, c.code};
            result = probe.SendMessage(WM_NOTIFY, c.wParam, reinterpret_cast<LPARAM>(&header));
        }
        EXPECT_EQ(result, c.result) << c.logged;
        EXPECT_EQ(g_log, c.logged.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.logged});
    }
}

// The control families' notification macros compile and route by their codes.
TEST(MessageMapNotifications, ControlFamilyMacrosRouteTheirCodes) {
    CControlsParent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // One window sends for the four ids. It was made with id 10, so the rows with 11 to 13 depend
    // on the id in wParam.
    HWND child = ::CreateWindowExW(0, AfxRegisterWndClass(0), L"", WS_CHILD, 0, 0, 1, 1, parent.m_hWnd,
                                   reinterpret_cast<HMENU>(10), nullptr, nullptr);
    const std::pair<WPARAM, std::string> cases[] = {
        {MAKEWPARAM(10, BN_CLICKED), "clicked"},          {MAKEWPARAM(10, BN_DOUBLECLICKED), "double clicked"},
        {MAKEWPARAM(11, EN_CHANGE), "edit change"},       {MAKEWPARAM(11, EN_KILLFOCUS), "edit kill focus"},
        {MAKEWPARAM(12, LBN_SELCHANGE), "list sel change"}, {MAKEWPARAM(12, LBN_DBLCLK), "list double click"},
        {MAKEWPARAM(13, CBN_SELCHANGE), "combo sel change"},
    };
    for (const auto& [wParam, logged] : cases) {
        g_log.clear();
        parent.SendMessage(WM_COMMAND, wParam, reinterpret_cast<LPARAM>(child));
        EXPECT_EQ(g_log, std::vector<std::string>{logged});
    }
    parent.DestroyWindow();
}

TEST_F(MessageMaps, ControlsTakeTheirReflectedNotificationsFirst) {
    // Id 201 matches the probe's entries for codes 5 and 6, so the parent could take those
    // commands if the control did not.
    HWND child = MakeReflectingChild(201);
    struct Case {
        UINT message;
        WPARAM wParam;
        UINT code;
        BOOL passOn;
        std::vector<std::string> logged;
        LRESULT result;
    };
    // With code 6 the same command is sent twice: passOn FALSE stops it at the control, TRUE logs
    // the control first and the parent second. The answer is 1 both times, so the log is what
    // tells them apart.
    const Case cases[] = {
        {WM_COMMAND, MAKEWPARAM(201, 5), 0, FALSE, {"reflected command"}, 1},
        {WM_COMMAND, MAKEWPARAM(201, 6), 0, FALSE, {"reflected ex"}, 1},
        {WM_COMMAND, MAKEWPARAM(201, 6), 0, TRUE, {"reflected ex", "control 6"}, 1},
        {WM_NOTIFY, 201, 0xF002, FALSE, {"reflected notify"}, 11},
    };
    for (const Case& c : cases) {
        g_log.clear();
        reflecting.passOn = c.passOn;
        LRESULT result = 0;
        if (c.message == WM_COMMAND) {
            result = probe.SendMessage(WM_COMMAND, c.wParam, reinterpret_cast<LPARAM>(child));
        } else {
            NMHDR header{child, c.wParam, c.code};
            result = probe.SendMessage(WM_NOTIFY, c.wParam, reinterpret_cast<LPARAM>(&header));
        }
        EXPECT_EQ(result, c.result) << c.logged.front();
        EXPECT_EQ(g_log, c.logged);
    }
    // Owner-drawn items: the parent's default hands them to the control.
    g_log.clear();
    // The item names the control by id and by window handle. The device context may be null
    // because DrawItem reads the item's number and draws nothing.
    DRAWITEMSTRUCT item{ODT_BUTTON, 201, 4, ODA_DRAWENTIRE, 0, child, nullptr, {0, 0, 10, 10}, 0};
    probe.SendMessage(WM_DRAWITEM, 201, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(g_log, (std::vector<std::string>{"draw item 4"}));
}

namespace {

class CPainted : public CWnd {
protected:
    // TRUE claims the background is erased though nothing was drawn, so the highlight colour
    // tested later can only come from OnPaint.
    afx_msg BOOL OnEraseBkgnd(CDC* pDC) {
        erasedWith = pDC ? pDC->GetSafeHdc() : nullptr;
        return TRUE;
    }
    afx_msg void OnPaint() {
        // Its constructor begins painting and its destructor ends it, which also validates the
        // window. Without that WM_PAINT would keep coming. The fill then names its brush as a
        // system colour index plus one, the form FillRect accepts in place of a handle.
        CPaintDC dc(this);
        CRect client;
        GetClientRect(&client);
        ::FillRect(dc, &client, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1)));
    }
    DECLARE_MESSAGE_MAP()

public:
    // Kept to be compared with null, not to be drawn with: the device context need not be valid
    // after the handler returns.
    HDC erasedWith = nullptr;
};

BEGIN_MESSAGE_MAP(CPainted, CWnd)
    ON_WM_ERASEBKGND()
    ON_WM_PAINT()
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMapPainting, PaintHandlerDrawsThroughItsPaintDc) {
    CPainted window;
    ASSERT_TRUE(window.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    // Sends WM_PAINT straight to the window while it has an area to update, so the test needs no
    // message loop.
    window.UpdateWindow();
    EXPECT_NE(window.erasedWith, nullptr);
    // The point is the middle of the 40 by 30 window.
    EXPECT_EQ(platform::GetWindowPixel(window.m_hWnd, 20, 15), GetSysColor(COLOR_HIGHLIGHT));
    window.DestroyWindow();
}

}  // namespace platform_message_map_test
