// CToolBar: rows of image buttons from a tool-bar resource (its button
// size and command ids) and the bitmap of the same id. The window answers
// the TB_* messages the class library's callers use; a click sends the
// button's command to the owner; idle updates enable and check buttons
// through CCmdUI; with CBRS_TOOLTIPS a button's tip is the text after '\n'
// in its command's string, and with CBRS_FLYBY the owner is asked to show
// the command's prompt (WM_SETMESSAGESTRING) while the mouse is on it.
// Docked along the top or bottom the buttons stand in one row, along the
// left or right one under the other; floating, they wrap (TBSTATE_WRAP) to
// the width the bar is given. Its borders and gripper are its non-client
// area; its background is its WM_ERASEBKGND's, so a derived bar may paint it.
#pragma once

#include "platform/afxwin/controlbar.h"
#include "platform/controls/commctrl.h"

#include <vector>

constexpr BYTE TBSTATE_CHECKED = 0x01;
constexpr BYTE TBSTATE_PRESSED = 0x02;
constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTATE_HIDDEN = 0x08;
constexpr BYTE TBSTATE_INDETERMINATE = 0x10;
constexpr BYTE TBSTATE_WRAP = 0x20;  // the row ends after this item (a separator: it becomes the gap between rows)
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;
constexpr BYTE TBSTYLE_CHECK = 0x02;

constexpr UINT TB_ENABLEBUTTON = WM_USER + 1;
constexpr UINT TB_CHECKBUTTON = WM_USER + 2;
constexpr UINT TB_PRESSBUTTON = WM_USER + 3;
constexpr UINT TB_HIDEBUTTON = WM_USER + 4;
constexpr UINT TB_ISBUTTONENABLED = WM_USER + 9;
constexpr UINT TB_ISBUTTONCHECKED = WM_USER + 10;
constexpr UINT TB_SETSTATE = WM_USER + 17;
constexpr UINT TB_GETSTATE = WM_USER + 18;
constexpr UINT TB_GETBUTTON = WM_USER + 23;
constexpr UINT TB_BUTTONCOUNT = WM_USER + 24;
constexpr UINT TB_COMMANDTOINDEX = WM_USER + 25;
constexpr UINT TB_GETITEMRECT = WM_USER + 29;
constexpr UINT TB_SETBUTTONSIZE = WM_USER + 31;  // lParam MAKELONG(cx, cy)
constexpr UINT TB_SETBITMAPSIZE = WM_USER + 32;
constexpr UINT TB_SETIMAGELIST = WM_USER + 48;  // lParam the list (not owned), returns the previous one
constexpr UINT TB_GETIMAGELIST = WM_USER + 49;
constexpr UINT TB_SETDISABLEDIMAGELIST = WM_USER + 54;  // drawn for disabled buttons instead of the dimmed image
constexpr UINT TB_GETDISABLEDIMAGELIST = WM_USER + 55;

// Control styles, in the window style beside the bar's CBRS_ bits.
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;
constexpr DWORD TBSTYLE_WRAPABLE = 0x0200;
constexpr DWORD TBSTYLE_FLAT = 0x0800;  // no button edges but pressed ones; separators drawn as etched lines
constexpr DWORD TBSTYLE_LIST = 0x1000;
constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[6];
    DWORD_PTR dwData;
    INT_PTR iString;
};
using LPTBBUTTON = TBBUTTON*;

// Button styles as CToolBar reports them: the TBSTYLE_ bits low, the state high.
constexpr UINT TBBS_BUTTON = TBSTYLE_BUTTON;
constexpr UINT TBBS_SEPARATOR = TBSTYLE_SEP;
constexpr UINT TBBS_CHECKBOX = TBSTYLE_CHECK;
constexpr UINT TBBS_CHECKED = MAKELONG(0, TBSTATE_CHECKED);
constexpr UINT TBBS_PRESSED = MAKELONG(0, TBSTATE_PRESSED);
constexpr UINT TBBS_DISABLED = MAKELONG(0, TBSTATE_ENABLED);  // reported inverted
constexpr UINT TBBS_INDETERMINATE = MAKELONG(0, TBSTATE_INDETERMINATE);
constexpr UINT TBBS_WRAPPED = MAKELONG(0, TBSTATE_WRAP);

// The idle prompt the owner shows when no command is under the mouse.
constexpr UINT AFX_IDS_IDLEMESSAGE = 0xE001;

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

public:
    CToolBar() = default;
    ~CToolBar() override;

    // A bar without control style, with the bar's margins as borders.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // dwCtrlStyle: TBSTYLE_*; rcBorders: the margins round the buttons, pixels.
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    // The tool-bar resource and the bitmap of the same name.
    BOOL LoadToolBar(LPCTSTR lpszResourceName);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEW(nIDResource)); }
    // Buttons for these ids (ID_SEPARATOR: a gap), images in order.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // The button size (image plus 7 pixels each way at least) and the image size.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int GetCount() const { return static_cast<int>(buttons_.size()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);

    // Docked: one row (bHorz) or one column; the buttons' wraps follow.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // Docked modes with nLength -1 ask CalcFixedLayout; otherwise the
    // floating shape (CalcLayout).
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // The window size for a mode: LM_HORZDOCK one row, LM_VERTDOCK one
    // column, else rows wrapped to nLength (a width, or with LM_LENGTHY the
    // narrowest shape at most that high) or, with LM_MRUWIDTH, to the most
    // recent floating width. LM_COMMIT (and LM_MRUWIDTH) give the buttons
    // that shape; LM_COMMIT also keeps its width as the most recent one.
    CSize CalcLayout(DWORD dwMode, int nLength = -1);
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) override;
    INT_PTR OnToolHitTest(CPoint point, TOOLINFOW* pTI) const override;

    // Set when the buttons changed shape and have not been painted since.
    BOOL m_bDelayedButtonLayout = FALSE;
    // Takes the pending shape (the window repaints what changed).
    void Layout();

protected:
    // The tool-bar control: buttons, painting (into wParam's context when
    // WM_PAINT brings one), the TB_* messages, the non-client area.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int HitTest(CPoint point) const;  // the button index there, or -1
    void Paint(HDC dc);
    void Press(CPoint point);
    void Release(CPoint point);
    void FlyBy(int index);
    // The items' rectangles (client coordinates) with these wraps; the client size they take.
    CSize PlaceItems(const std::vector<bool>& wraps, std::vector<RECT>* rects) const;
    std::vector<bool> CurrentWraps() const;
    // Wraps for rows at most `width` pixels wide.
    std::vector<bool> WrapsForWidth(int width) const;
    void ApplyWraps(const std::vector<bool>& wraps);
    int ItemWidth(const TBBUTTON& b) const;

    std::vector<TBBUTTON> buttons_;
    SIZE image_{16, 15};
    SIZE button_{23, 22};
    HIMAGELIST images_ = nullptr;          // drawn for enabled buttons
    HIMAGELIST disabledImages_ = nullptr;  // drawn for disabled ones, when set
    HIMAGELIST ownImages_ = nullptr;       // LoadToolBar's list, destroyed with the bar
    int pressed_ = -1;  // the button held down by the mouse
    int flyBy_ = -1;    // the button whose prompt the owner shows
};
