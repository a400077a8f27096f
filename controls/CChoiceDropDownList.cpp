#include "controls/CChoiceDropDownList.h"

#include "controls/PropertyEditing.h"
#include "foundation/gui/ScreenGeometry.h"

namespace {

bool IsMouseMessage(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

bool IsKeyboardMessage(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

}  // namespace

BEGIN_MESSAGE_MAP(CChoiceDropDownList, CListBox)
    ON_WM_MOUSEACTIVATE()
    ON_WM_CLOSE()
    ON_WM_KEYDOWN()
END_MESSAGE_MAP()

bool CChoiceDropDownList::ShowFor(CPropertyCtrl* grid, const CRect& cellOnScreen, int height, DWORD listStyle) {
    m_grid = grid;
    CRect rect(cellOnScreen.left, cellOnScreen.bottom, cellOnScreen.right, cellOnScreen.bottom + height);
    const CRect work = GetMonitorRect(cellOnScreen.CenterPoint(), true);
    if (rect.bottom > work.bottom)
        rect.OffsetRect(0, cellOnScreen.top - rect.bottom);
    // No earlier window to replace: a list shows once and goes with its window.
    // The grid as parent: the list box sends it its owner-draw messages.
    return CreateEx(WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"LISTBOX", nullptr, WS_POPUP | WS_BORDER | listStyle, rect,
                    grid, 0) != FALSE;
}

void CChoiceDropDownList::SelectEntryWithData(int current) {
    for (int i = 0; i < GetCount(); ++i)
        if (static_cast<int>(GetItemData(i)) == current)
            SetCurSel(i);
    ::GetCursorPos(&m_lastCursor);
}

void CChoiceDropDownList::TrackPopup(CPropertyCtrl* grid, CRect cellOnScreen, int current) {
    // Opened by a press whose release is still to come: that release picks nothing.
    m_openedWithButtonDown = ::GetKeyState(VK_LBUTTON) < 0;
    if (!Show(grid, cellOnScreen, current)) {
        delete this;  // a window that was never made does not delete its object
        if (grid)
            AnswerGrid(grid, OCN_STATECHANGED);
        return;
    }
    // Everything below may outlive the object: a dispatched message can
    // destroy the window, which deletes it. Only the handle is used then.
    const HWND list = m_hWnd;
    ShowWindow(SW_SHOWNOACTIVATE);
    SetCapture();
    MSG msg;
    while (::GetCapture() == list) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop that was ended
            break;
        }
        if (got == -1)
            break;
        if (IsKeyboardMessage(msg.message))
            msg.hwnd = list;
        if (!IsMouseMessage(msg.message)) {
            ::DispatchMessageW(&msg);
            continue;
        }
        if (::GetCapture() != list || !TrackMouse(msg))
            break;
    }
    if (::IsWindow(list)) {
        if (::GetCapture() == list)
            ::ReleaseCapture();
        ::PostMessageW(list, WM_CLOSE, 0, 0);
    }
}

bool CChoiceDropDownList::TrackMouse(const MSG& msg) {
    switch (msg.message) {
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE:
            FollowCursor(msg.pt);
            return true;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL:
            return true;
        case WM_LBUTTONUP:
            if (m_openedWithButtonDown) {
                m_openedWithButtonDown = false;
                return true;
            }
            break;
    }
    CRect window;
    GetWindowRect(&window);
    if (!window.PtInRect(msg.pt))
        return false;  // a click elsewhere ends the list without a choice
    if (msg.message != WM_LBUTTONUP)
        return true;
    Commit();
    return false;
}

void CChoiceDropDownList::FollowCursor(POINT screen) {
    if (screen == m_lastCursor)
        return;
    m_lastCursor = screen;
    CPoint client = screen;
    ScreenToClient(&client);
    BOOL outside = TRUE;
    const UINT index = ItemFromPoint(client, outside);
    if (!outside && static_cast<int>(index) != GetCurSel())
        SetCurSel(static_cast<int>(index));
}

void CChoiceDropDownList::Commit() {
    const int selected = GetCurSel();
    if (selected != LB_ERR)
        StoreSelection(static_cast<int>(GetItemData(selected)));
    ForgetProperty();
    if (m_grid)
        SendControlNotify(m_grid->m_hWnd, m_hWnd, 0, OCN_VALUECHANGED);
}

int CChoiceDropDownList::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}

void CChoiceDropDownList::OnClose() {
    // Attached to another control's window: that control closes it.
    if (!m_grid)
        return;
    SendControlNotify(m_grid->m_hWnd, m_hWnd, 0, OCN_STATECHANGED);
    DestroyWindow();
}

void CChoiceDropDownList::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    CListBox::OnKeyDown(key, repeat, flags);  // arrows, Home and End move the selection
    if (!m_grid)
        return;
    if (key == VK_RETURN) {
        Commit();
        PostMessage(WM_CLOSE);
    } else if (key == VK_ESCAPE) {
        PostMessage(WM_CLOSE);
    }
}

void CChoiceDropDownList::PostNcDestroy() {
    delete this;
}
