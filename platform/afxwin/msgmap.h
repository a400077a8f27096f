// Message maps: each class's table from messages, commands and notifications
// to its handlers, searched from the object's class up to CCmdTarget.
//
// An entry holds the message (WM_COMMAND or WM_NOTIFY for commands and
// notifications, those plus WM_REFLECT_BASE for reflected ones), the
// notification code, the control-id range and a small function that calls
// the handler with the parameters unpacked as the handler's signature takes
// them. The ON_* macros make the entries; they are written between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP().
#pragma once

#include "platform/user/winuser.h"

// Builds static tables that turn a message into a typed call of a member function.
// DECLARE_MESSAGE_MAP declares two accessors in the class; BEGIN_MESSAGE_MAP and END_MESSAGE_MAP
// define them around the entries and link the table to the base class's. Each handler macro
// expands to one entry with a captureless lambda, which casts the target to ThisClass, unpacks the
// parameters, calls the member and tells by its return value whether the message was handled. The
// macros depend on names set up by BEGIN_MESSAGE_MAP and by that lambda, so they work only between
// the two map macros, where the classes they mention must be complete.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

// The class library's own messages.
constexpr UINT WM_QUERYAFXWNDPROC = 0x0360;
constexpr UINT WM_SIZEPARENT = 0x0361;
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;  // wParam TRUE: disable commands without handlers
constexpr UINT WM_INITIALUPDATE = 0x0364;
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr UINT WM_HELPHITTEST = 0x0366;
constexpr UINT WM_EXITHELPMODE = 0x0367;
constexpr UINT WM_RECALCPARENT = 0x0368;
constexpr UINT WM_SIZECHILD = 0x0369;
constexpr UINT WM_KICKIDLE = 0x036A;  // to a modal loop's window while idle; lParam: idle count
constexpr UINT WM_QUERYCENTERWND = 0x036B;
constexpr UINT WM_DISABLEMODAL = 0x036C;
constexpr UINT WM_FLOATSTATUS = 0x036D;  // wParam: FS_*
// Two separate bits rather than one on/off value, so a message with neither leaves the enabled
// state alone, as in CMiniFrameWnd::OnFloatStatus.
constexpr WPARAM FS_ENABLE = 0x0010;
constexpr WPARAM FS_DISABLE = 0x0020;
constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
// A notification a parent reflects back to the control that sent it.
constexpr UINT WM_REFLECT_BASE = 0xBC00;
// The old combined colour message; ON_WM_CTLCOLOR handles every WM_CTLCOLOR*.
constexpr UINT WM_CTLCOLOR = 0x0019;
// Modal loops: the reason code of WM_KICKIDLE and WM_ENTERIDLE.
constexpr WPARAM MSGF_DIALOGBOX = 0;
constexpr WPARAM MSGF_MENU = 2;

// Command codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
// Stored in the unsigned nCode field as 0xFFFFFFFF. Notification codes are cut to 16 bits by their
// macros, so none can collide with it.
constexpr int CN_UPDATE_COMMAND_UI = -1;

// Calls an entry's handler with a message's parameters. FALSE when the
// handler declines (the _EX forms, an update handler that routes on).
using AFX_PMSG = BOOL (*)(CCmdTarget* target, UINT nID, int nCode, WPARAM wParam, LPARAM lParam, void* pExtra,
                          LRESULT* pResult);

// The macros fill this by position, so a change in the order of fields has to be made in each of
// them. An entry of zeros and null pointers ends a table.
struct AFX_MSGMAP_ENTRY {
    // Registered messages carry the placeholder 0xC000, the start of the range
    // RegisterWindowMessage hands out; their real number is behind pnRegistered.
    UINT nMessage;
    // CN_COMMAND is 0 and so is BN_CLICKED, so a button click and a menu command with the same id
    // give the same message, code and id here.
    UINT nCode;    // control or notification code (low word), or CN_UPDATE_COMMAND_UI
    // Also 0 in the reflected command and notification entries, since the control handles its own
    // notification. The command macros cut ids to 16 bits, so an id of -1 is stored as 0xFFFF.
    UINT nID;      // first control id; 0 for window messages
    // Inclusive, and equal to nID in the macros that take a single id.
    UINT nLastID;  // last control id
    // A pointer, because the number is known only at run time, after the table may have been
    // built. The variable must therefore live as long as the table. Null in the entries of the
    // other macros.
    const UINT* pnRegistered;  // ON_REGISTERED_MESSAGE: the variable that holds the number
    // Null only in the entry that ends the table.
    AFX_PMSG pfn;
};

// One class's table and the link to its base; following the links visits the tables from derived
// to base.
struct AFX_MSGMAP {
    // A function instead of a pointer to the map: the base's map is a local static, set up when
    // its function is first called, so no order of initialization between source files matters.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The first entry. No count is kept, so a search must stop at the closing zero entry.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg reports when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    // The object whose map holds the entry, which with routing need not be the object first asked.
    CCmdTarget* pTarget;
    // Points into a static table, so it remains valid after the query.
    const AFX_MSGMAP_ENTRY* pEntry;
};

// The extra data of a routed WM_NOTIFY.
struct AFX_NOTIFY {
    // Where a notification handler leaves its answer. The ON_NOTIFY entries hand it over and do
    // not write the lambda's own pResult.
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The extra data of a routed WM_CTLCOLOR*.
struct AFX_CTLCOLOR {
    HWND hWnd;
    HDC hDC;
    UINT nCtlType;  // CTLCOLOR_*
};
// The kinds follow the order of the WM_CTLCOLOR* messages, so a kind is the message minus
// WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC, 0x0138 - 0x0132, gives 6.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

#define afx_msg
#define PASCAL

// Leaves the access at protected, so members declared after it are protected unless a new
// specifier follows. The static accessor lets a derived class link to this table without an
// object, while the virtual one finds the table of the object's actual class.
#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and an array initializer that END_MESSAGE_MAP closes, so only entries may
// stand between them. Each entry macro brings its own trailing comma; a semicolon after one would
// not compile. ThisClass is marked as possibly unused because a map may be empty.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY messageEntries[] = {

// Adds the closing zero entry and the link to the base. The class named as base must have a map of
// its own or inherit one; naming a more distant base would leave the maps in between out of the
// search.
#define END_MESSAGE_MAP()                                                      \
    {0, 0, 0, 0, nullptr, nullptr}                                             \
    }                                                                          \
    ;                                                                          \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &messageEntries[0]}; \
    return &messageMap;                                                        \
    }

// The function an entry calls: `self` is the object, the message's
// parameters are wParam and lParam, the result goes to *pResult.
#define AFX_MSG_CALL(...)                                                                                       \
    [](CCmdTarget* pTarget, UINT nID, int nCode, WPARAM wParam, LPARAM lParam, void* pExtra, LRESULT* pResult) \
        -> BOOL {                                                                                             \
        ThisClass* self = static_cast<ThisClass*>(pTarget);                                                   \
        (void)self;                                                                                           \
        (void)nID;                                                                                            \
        (void)nCode;                                                                                          \
        (void)wParam;                                                                                         \
        (void)lParam;                                                                                         \
        (void)pExtra;                                                                                         \
        (void)pResult;                                                                                        \
        __VA_ARGS__                                                                                           \
    }

// An entry matched by message alone, with code and ids at zero. The lambda captures nothing, which
// is what lets it convert to the plain function pointer AFX_PMSG. Its static_cast from CCmdTarget
// rules out virtual inheritance from that class.
#define AFX_WINDOW_ENTRY(message, ...) {static_cast<UINT>(message), 0, 0, 0, nullptr, AFX_MSG_CALL(__VA_ARGS__)},

// Handlers without a result: the message's result is 0.
#define AFX_VOID(message, call) AFX_WINDOW_ENTRY(message, self->call; *pResult = 0; return TRUE;)
// Handlers whose result is the message's result.
#define AFX_RESULT(message, call) \
    AFX_WINDOW_ENTRY(message, *pResult = static_cast<LRESULT>(self->call); return TRUE;)

// Client coordinates for the client-area mouse messages, but screen coordinates for hit tests,
// context menus, the wheel and the non-client messages.
#define AFX_POINT (CPoint(lParam))
// The object may be a temporary one, so a handler should not keep the pointer after it returns.
#define AFX_WND(handle) (CWnd::FromHandle(reinterpret_cast<HWND>(handle)))

// --- Window messages --------------------------------------------------------
#define ON_WM_CREATE() AFX_RESULT(WM_CREATE, OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
// Returning zero here stops the creation of the window; for WM_CREATE the value that does so is
// -1.
#define ON_WM_NCCREATE() AFX_RESULT(WM_NCCREATE, OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)))
#define ON_WM_DESTROY() AFX_VOID(WM_DESTROY, OnDestroy())
#define ON_WM_NCDESTROY() AFX_VOID(WM_NCDESTROY, OnNcDestroy())
// The entry reports the message as handled, so the window closes only if the handler destroys it
// or calls the default. CMiniDockFrameWnd relies on this to stay alive.
#define ON_WM_CLOSE() AFX_VOID(WM_CLOSE, OnClose())
#define ON_WM_ENDSESSION() AFX_VOID(WM_ENDSESSION, OnEndSession(static_cast<BOOL>(wParam)))
// Width and height are taken unsigned, as a client area has no negative size.
#define ON_WM_SIZE() AFX_VOID(WM_SIZE, OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
// Positions can be negative on a desktop with several monitors, hence the signed casts: an x of -8
// arrives as 0xFFF8, which would otherwise read as 65528.
#define ON_WM_MOVE() \
    AFX_VOID(WM_MOVE, OnMove(static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))))
// The rectangle is the proposed window in screen coordinates; the handler adjusts it in place.
#define ON_WM_SIZING() AFX_VOID(WM_SIZING, OnSizing(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)))
#define ON_WM_MOVING() AFX_VOID(WM_MOVING, OnMoving(static_cast<UINT>(wParam), reinterpret_cast<LPRECT>(lParam)))
#define ON_WM_PAINT() AFX_VOID(WM_PAINT, OnPaint())
// The update region in wParam is not passed to the handler.
#define ON_WM_NCPAINT() AFX_VOID(WM_NCPAINT, OnNcPaint())
// The handler's result tells the system whether the background has been erased; zero leaves it
// marked for erasing.
#define ON_WM_ERASEBKGND() AFX_RESULT(WM_ERASEBKGND, OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))))
#define ON_WM_TIMER() AFX_VOID(WM_TIMER, OnTimer(static_cast<UINT_PTR>(wParam)))
// The window passed is the one losing the focus, while for WM_KILLFOCUS it is the one gaining it.
#define ON_WM_SETFOCUS() AFX_VOID(WM_SETFOCUS, OnSetFocus(AFX_WND(wParam)))
#define ON_WM_KILLFOCUS() AFX_VOID(WM_KILLFOCUS, OnKillFocus(AFX_WND(wParam)))
// The low word is the WA_* state and the high word is nonzero when the window is minimized; the
// window passed is the other one in the change.
#define ON_WM_ACTIVATE() \
    AFX_VOID(WM_ACTIVATE, OnActivate(LOWORD(wParam), AFX_WND(lParam), static_cast<BOOL>(HIWORD(wParam))))
// The result matters when wParam is FALSE: returning FALSE then prevents the change to inactive.
#define ON_WM_NCACTIVATE() AFX_RESULT(WM_NCACTIVATE, OnNcActivate(static_cast<BOOL>(wParam)))
#define ON_WM_ACTIVATEAPP() \
    AFX_VOID(WM_ACTIVATEAPP, OnActivateApp(static_cast<BOOL>(wParam), static_cast<DWORD>(lParam)))
#define ON_WM_MOUSEACTIVATE() \
    AFX_RESULT(WM_MOUSEACTIVATE, OnMouseActivate(AFX_WND(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_CHILDACTIVATE() AFX_VOID(WM_CHILDACTIVATE, OnChildActivate())
#define ON_WM_CANCELMODE() AFX_VOID(WM_CANCELMODE, OnCancelMode())
#define ON_WM_ENABLE() AFX_VOID(WM_ENABLE, OnEnable(static_cast<BOOL>(wParam)))
#define ON_WM_SHOWWINDOW() AFX_VOID(WM_SHOWWINDOW, OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)))
#define ON_WM_WINDOWPOSCHANGING() \
    AFX_VOID(WM_WINDOWPOSCHANGING, OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_VOID(WM_WINDOWPOSCHANGED, OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)))
#define ON_WM_GETMINMAXINFO() AFX_VOID(WM_GETMINMAXINFO, OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)))
// When the flag is FALSE, lParam points to a single RECT, not to the whole structure, so the
// handler may then touch only rgrc[0].
#define ON_WM_NCCALCSIZE() \
    AFX_VOID(WM_NCCALCSIZE,  \
             OnNcCalcSize(static_cast<BOOL>(wParam), reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)))
#define ON_WM_NCHITTEST() AFX_RESULT(WM_NCHITTEST, OnNcHitTest(AFX_POINT))
#define ON_WM_GETDLGCODE() AFX_RESULT(WM_GETDLGCODE, OnGetDlgCode())
// wParam is GWL_STYLE or GWL_EXSTYLE, both negative numbers, so it is cast to a signed int.
#define ON_WM_STYLECHANGED() \
    AFX_VOID(WM_STYLECHANGED, OnStyleChanged(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)))
#define ON_WM_STYLECHANGING() \
    AFX_VOID(WM_STYLECHANGING, OnStyleChanging(static_cast<int>(wParam), reinterpret_cast<LPSTYLESTRUCT>(lParam)))
// The hit code goes through SHORT to keep its sign: HTERROR (-2) arrives as 0xFFFE and becomes
// 0xFFFFFFFE, equal to HTERROR as a UINT, where a plain LOWORD would give 65534.
#define ON_WM_SETCURSOR() \
    AFX_RESULT(WM_SETCURSOR, \
               OnSetCursor(AFX_WND(wParam), static_cast<UINT>(static_cast<SHORT>(LOWORD(lParam))), HIWORD(lParam)))
// The window passed is the one gaining the capture.
#define ON_WM_CAPTURECHANGED() AFX_VOID(WM_CAPTURECHANGED, OnCaptureChanged(AFX_WND(lParam)))
// A menu asked for from the keyboard comes with the point (-1, -1), so the handler has to choose a
// position itself.
#define ON_WM_CONTEXTMENU() AFX_VOID(WM_CONTEXTMENU, OnContextMenu(AFX_WND(wParam), AFX_POINT))
// The system uses the low four bits of the command, so mask with 0xFFF0 before comparing: 0xF012
// becomes 0xF010, SC_MOVE.
#define ON_WM_SYSCOMMAND() AFX_VOID(WM_SYSCOMMAND, OnSysCommand(static_cast<UINT>(wParam), lParam))
#define ON_WM_SYSCOLORCHANGE() AFX_VOID(WM_SYSCOLORCHANGE, OnSysColorChange())
#define ON_WM_SETTINGCHANGE() \
    AFX_VOID(WM_SETTINGCHANGE, OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCTSTR>(lParam)))
#define ON_WM_TIMECHANGE() AFX_VOID(WM_TIMECHANGE, OnTimeChange())
#define ON_WM_COPYDATA() \
    AFX_RESULT(WM_COPYDATA, OnCopyData(AFX_WND(wParam), reinterpret_cast<COPYDATASTRUCT*>(lParam)))
// The handler has to release the drop handle with DragFinish when it is done.
#define ON_WM_DROPFILES() AFX_VOID(WM_DROPFILES, OnDropFiles(reinterpret_cast<HDROP>(wParam)))
// The result packs two values: the MNC_* action in the high word and the item's position in the
// low word.
#define ON_WM_MENUCHAR()                                                   \
    AFX_RESULT(WM_MENUCHAR, OnMenuChar(LOWORD(wParam), HIWORD(wParam),     \
                                       CMenu::FromHandle(reinterpret_cast<HMENU>(lParam))))
// The menu object may be a temporary one, so it is good only for this call. The low word is the
// position of the item that opens the popup; the high word tells whether it is the window menu.
#define ON_WM_INITMENUPOPUP()                                                                        \
    AFX_VOID(WM_INITMENUPOPUP, OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(wParam)), \
                                               LOWORD(lParam), static_cast<BOOL>(HIWORD(lParam))))
#define ON_WM_ENTERIDLE() AFX_VOID(WM_ENTERIDLE, OnEnterIdle(static_cast<UINT>(wParam), AFX_WND(lParam)))
// The position has only 16 bits, so 70000 would arrive as 4464; for longer ranges the handler
// should ask GetScrollInfo. The cast to CScrollBar is unchecked.
#define ON_WM_HSCROLL()                                             \
    AFX_VOID(WM_HSCROLL, OnHScroll(LOWORD(wParam), HIWORD(wParam), \
                                   reinterpret_cast<CScrollBar*>(AFX_WND(lParam))))
#define ON_WM_VSCROLL()                                             \
    AFX_VOID(WM_VSCROLL, OnVScroll(LOWORD(wParam), HIWORD(wParam), \
                                   reinterpret_cast<CScrollBar*>(AFX_WND(lParam))))
#define ON_WM_PARENTNOTIFY() AFX_VOID(WM_PARENTNOTIFY, OnParentNotify(static_cast<UINT>(wParam), lParam))
#define ON_WM_DRAWITEM() \
    AFX_VOID(WM_DRAWITEM, OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))
// The handler answers by filling the width and height in the structure.
#define ON_WM_MEASUREITEM() \
    AFX_VOID(WM_MEASUREITEM, OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
// The result is the sort order of the two items: -1, 0 or 1.
#define ON_WM_COMPAREITEM() \
    AFX_RESULT(WM_COMPAREITEM, OnCompareItem(static_cast<int>(wParam), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
#define ON_WM_DELETEITEM() \
    AFX_VOID(WM_DELETEITEM, OnDeleteItem(static_cast<int>(wParam), reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)))
// Every WM_CTLCOLOR* arrives here with its kind (CTLCOLOR_*).
#define ON_WM_CTLCOLOR()                                                                              \
    AFX_WINDOW_ENTRY(WM_CTLCOLOR, auto* c = static_cast<AFX_CTLCOLOR*>(pExtra);                       \
                     *pResult = reinterpret_cast<LRESULT>(                                            \
                         self->OnCtlColor(CDC::FromHandle(c->hDC), AFX_WND(c->hWnd), c->nCtlType)); \
                     return TRUE;)

// Mouse and keys.
#define AFX_MOUSE(message, handler) AFX_VOID(message, handler(static_cast<UINT>(wParam), AFX_POINT))
// wParam holds the MK_* flags for the buttons and keys that are down.
#define ON_WM_MOUSEMOVE() AFX_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE(WM_LBUTTONUP, OnLButtonUp)
// Sent only to windows whose class has CS_DBLCLKS, as the class registered by CMiniFrameWnd has.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_MOUSE(WM_MBUTTONDBLCLK, OnMButtonDblClk)
// Comes only after TrackMouseEvent has asked for it, and must be asked for again after each one;
// the same holds for WM_MOUSELEAVE.
#define ON_WM_MOUSEHOVER() AFX_MOUSE(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE(WM_NCMOUSEMOVE, OnNcMouseMove)
// For the non-client messages wParam is the hit-test code, not key flags; CMiniDockFrameWnd
// compares it with HTCAPTION.
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_MOUSE(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_MOUSE(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_MOUSE(WM_NCRBUTTONUP, OnNcRButtonUp)
// The low word holds the key flags, the high word says which extra button it was.
#define AFX_XBUTTON(message, handler) AFX_VOID(message, handler(LOWORD(wParam), HIWORD(wParam), AFX_POINT))
#define ON_WM_XBUTTONDOWN() AFX_XBUTTON(WM_XBUTTONDOWN, OnXButtonDown)
#define ON_WM_XBUTTONUP() AFX_XBUTTON(WM_XBUTTONUP, OnXButtonUp)
#define ON_WM_XBUTTONDBLCLK() AFX_XBUTTON(WM_XBUTTONDBLCLK, OnXButtonDblClk)
#define ON_WM_MOUSELEAVE() AFX_VOID(WM_MOUSELEAVE, OnMouseLeave())
#define ON_WM_NCMOUSELEAVE() AFX_VOID(WM_NCMOUSELEAVE, OnNcMouseLeave())
// The distance is signed: one notch towards the user is -120, which arrives as 0xFF88 and would
// read as 65416 without the cast.
#define ON_WM_MOUSEWHEEL() \
    AFX_RESULT(WM_MOUSEWHEEL, OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), AFX_POINT))
#define ON_WM_MOUSEHWHEEL() \
    AFX_VOID(WM_MOUSEHWHEEL, OnMouseHWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), AFX_POINT))
// The low word is the repeat count, the high word the scan code and flags. Bit 30 of lParam thus
// becomes 0x4000 in the handler's flags, set when the key was already down.
#define AFX_KEY(message, handler) \
    AFX_VOID(message, handler(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)))
#define ON_WM_KEYDOWN() AFX_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY(WM_CHAR, OnChar)
#define ON_WM_DEADCHAR() AFX_KEY(WM_DEADCHAR, OnDeadChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY(WM_SYSCHAR, OnSysChar)

// --- Reflected to the control that sent them --------------------------------
#define ON_WM_DRAWITEM_REFLECT() \
    AFX_VOID(WM_REFLECT_BASE + WM_DRAWITEM, DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)))
// No control id is passed in the reflected forms, because the object called is the control itself.
#define ON_WM_MEASUREITEM_REFLECT() \
    AFX_VOID(WM_REFLECT_BASE + WM_MEASUREITEM, MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)))
#define ON_WM_COMPAREITEM_REFLECT() \
    AFX_RESULT(WM_REFLECT_BASE + WM_COMPAREITEM, CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam)))
#define ON_WM_DELETEITEM_REFLECT() \
    AFX_VOID(WM_REFLECT_BASE + WM_DELETEITEM, DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam)))
// Passes only the scroll code and the position; the scroll bar is the object being called.
#define ON_WM_HSCROLL_REFLECT() AFX_VOID(WM_REFLECT_BASE + WM_HSCROLL, HScroll(LOWORD(wParam), HIWORD(wParam)))
#define ON_WM_VSCROLL_REFLECT() AFX_VOID(WM_REFLECT_BASE + WM_VSCROLL, VScroll(LOWORD(wParam), HIWORD(wParam)))
#define ON_WM_PARENTNOTIFY_REFLECT() \
    AFX_VOID(WM_REFLECT_BASE + WM_PARENTNOTIFY, ParentNotify(static_cast<UINT>(wParam), lParam))
// Leaves out the window, unlike ON_WM_CTLCOLOR. The brush that CtlColor returns becomes the
// message's result.
#define ON_WM_CTLCOLOR_REFLECT()                                                                    \
    AFX_WINDOW_ENTRY(WM_REFLECT_BASE + WM_CTLCOLOR, auto* c = static_cast<AFX_CTLCOLOR*>(pExtra); \
                     *pResult = reinterpret_cast<LRESULT>(self->CtlColor(CDC::FromHandle(c->hDC), c->nCtlType)); \
                     return TRUE;)

// --- Any message ------------------------------------------------------------
// LRESULT handler(WPARAM, LPARAM)
#define ON_MESSAGE(message, memberFxn) AFX_RESULT(message, memberFxn(wParam, lParam))
// The number is in a UINT variable that RegisterWindowMessage filled.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                   \
    {0xC000, 0, 0, 0, &(nMessageVariable),                                   \
     AFX_MSG_CALL(*pResult = self->memberFxn(wParam, lParam); return TRUE;)},
// Messages posted to a thread (CWinThread): void handler(WPARAM, LPARAM)
#define ON_THREAD_MESSAGE(message, memberFxn) AFX_VOID(message, memberFxn(wParam, lParam))
// Unlike the window form, it writes no result, as a message posted to a thread has no sender
// waiting for one.
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    {0xC000, 0, 0, 0, &(nMessageVariable), AFX_MSG_CALL(self->memberFxn(wParam, lParam); return TRUE;)},

// --- Commands and update handlers -------------------------------------------
#define AFX_COMMAND_ENTRY(message, code, first, last, ...)                                            \
    {static_cast<UINT>(message), static_cast<UINT>(code), static_cast<UINT>(static_cast<WORD>(first)), \
     static_cast<UINT>(static_cast<WORD>(last)), nullptr, AFX_MSG_CALL(__VA_ARGS__)},

// void handler()
#define ON_COMMAND(id, memberFxn) AFX_COMMAND_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self->memberFxn(); return TRUE;)
// BOOL handler(UINT id): FALSE routes the command on.
#define ON_COMMAND_EX(id, memberFxn) AFX_COMMAND_ENTRY(WM_COMMAND, CN_COMMAND, id, id, return self->memberFxn(nID);)
// void handler(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, self->memberFxn(nID); return TRUE;)
// The id goes to the handler, so it can tell the commands of the range apart and return FALSE for
// those it leaves to others.
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, CN_COMMAND, id, idLast, return self->memberFxn(nID);)
// void handler(CCmdUI*); the handler may call ContinueRouting().
#define AFX_UPDATE_CALL(memberFxn)                  \
    auto* ui = static_cast<CCmdUI*>(pExtra);        \
    ui->m_bContinueRouting = FALSE;                 \
    self->memberFxn(ui);                            \
    return !ui->m_bContinueRouting;
// The routing flag is cleared before the call, so the entry counts as handled unless the handler
// calls ContinueRouting; a flag left over from an earlier handler has no effect.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, AFX_UPDATE_CALL(memberFxn))
// The handler gets only the CCmdUI, not the id as a separate argument.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, idLast, AFX_UPDATE_CALL(memberFxn))

// A control's WM_COMMAND notification: void handler()
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, static_cast<WORD>(wNotifyCode), id, id, self->memberFxn(); return TRUE;)
// void handler(UINT id)
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    AFX_COMMAND_ENTRY(WM_COMMAND, static_cast<WORD>(wNotifyCode), id, idLast, self->memberFxn(nID); return TRUE;)
// The notification codes come with the controls.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
// Standard push buttons send this only with the BS_NOTIFY style.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
// Needs the LBS_NOTIFY style, and is not sent when the program sets the selection with
// LB_SETCURSEL.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
// Not sent when the program sets the selection with CB_SETCURSEL, so code that does so must update
// what depends on it.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)

// WM_NOTIFY: void handler(NMHDR*, LRESULT*)
#define AFX_NOTIFY_ARGS                                  \
    auto* notify = static_cast<AFX_NOTIFY*>(pExtra);     \
    NMHDR* header = notify->pNMHDR;                      \
    LRESULT* result = notify->pResult;                   \
    (void)header;                                        \
    (void)result;
// The code is cut to 16 bits: NM_CLICK, which is -2, is stored as 0xFFFE, so a sender's code has
// to be compared in 16 bits too. The macro sets no default answer; the handler writes *result
// where one is needed.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                          \
    AFX_COMMAND_ENTRY(WM_NOTIFY, static_cast<WORD>(wNotifyCode), id, id, AFX_NOTIFY_ARGS self->memberFxn(header, result); \
                      return TRUE;)
// BOOL handler(UINT id, NMHDR*, LRESULT*): FALSE routes the notification on.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    AFX_COMMAND_ENTRY(WM_NOTIFY, static_cast<WORD>(wNotifyCode), id, id, AFX_NOTIFY_ARGS return self->memberFxn(nID, header, result);)
// void handler(UINT id, NMHDR*, LRESULT*)
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                   \
    AFX_COMMAND_ENTRY(WM_NOTIFY, static_cast<WORD>(wNotifyCode), id, idLast, AFX_NOTIFY_ARGS \
                      self->memberFxn(nID, header, result); return TRUE;)
// Combines both forms: the handler gets the id to tell the controls apart, and its return value
// decides whether routing ends.
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    AFX_COMMAND_ENTRY(WM_NOTIFY, static_cast<WORD>(wNotifyCode), id, idLast, AFX_NOTIFY_ARGS return self->memberFxn(nID, header, result);)

// Reflected back to the control: void handler() / BOOL handler() (FALSE: the parent gets it too)
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    AFX_COMMAND_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(wNotifyCode), 0, 0, self->memberFxn(); return TRUE;)
// The handler's own return value is passed back, where ON_CONTROL_REFLECT returns TRUE and so
// keeps the notification from the parent.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    AFX_COMMAND_ENTRY(WM_REFLECT_BASE + WM_COMMAND, static_cast<WORD>(wNotifyCode), 0, 0, return self->memberFxn();)
// void handler(NMHDR*, LRESULT*) / BOOL handler(NMHDR*, LRESULT*)
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                  \
    AFX_COMMAND_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(wNotifyCode), 0, 0, AFX_NOTIFY_ARGS \
                      self->memberFxn(header, result); return TRUE;)
// The return value says who else sees the notification, while the answer to its sender goes
// through the result pointer; the two are independent.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                               \
    AFX_COMMAND_ENTRY(WM_REFLECT_BASE + WM_NOTIFY, static_cast<WORD>(wNotifyCode), 0, 0, AFX_NOTIFY_ARGS \
                      return self->memberFxn(header, result);)
