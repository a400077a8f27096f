/*
 * Shows the description of one flag list entry in a multi-line edit below a painted title line and
 * stores it back on every change. SetFlag takes the entry and fills the edit; each EN_CHANGE then
 * goes through OnCommand and StoreDescription into that same entry, so there is no separate saving
 * step. Line ends are converted in both directions. The entry is only borrowed: SetFlag has to
 * replace it before it is deleted.
 */
#include "toolboxes/flags/CDescriptionToolBox.h"

#include <string>

#include "document/Flag.h"
#include "document/FlagListEntry.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ToolBoxAccess.h"

BEGIN_MESSAGE_MAP(CDescriptionToolBox, CAutoCloseToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// Line feeds as the edit shows them (CR LF), and back as the model keeps them (LF).
std::wstring ToEditText(const std::wstring& text) {
    // A CR already stored before an LF is doubled here, and FromEditText drops just one of the
    // two, so such text survives the round trip unchanged.
    std::wstring shown;
    shown.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\n')
            shown += L'\r';
        shown += c;
    }
    return shown;
}

std::wstring FromEditText(const std::wstring& text) {
    std::wstring stored;
    stored.reserve(text.size());
    // Only a CR directly in front of an LF is dropped; a lone one, even at the very end, is kept.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n'))
            stored += text[i];
    return stored;
}

}  // namespace

CDescriptionToolBox::~CDescriptionToolBox() = default;

int CDescriptionToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CAutoCloseToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    {
        // The old font goes back in before the block ends, as the device context is released
        // there.
        CClientDC dc(nullptr);
        CFont* old = dc.SelectObject(GraphEx_GetUIFont());
        m_titleHeight = dc.GetTextExtent(L"Ag", 2).cy;
        dc.SelectObject(old);
    }
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    // Starts disabled and read-only, the state SetFlag(nullptr) also leaves. The zero size lasts
    // until OnSize places the edit.
    const DWORD style =
        WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_WANTRETURN;
    if (!m_edit.CreateEx(WS_EX_CLIENTEDGE, L"EDIT", nullptr, style, CRect(0, 0, 0, 0), this, kEditId))
        return -1;
    m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle()), FALSE);
    return 0;
}

void CDescriptionToolBox::OnSize(UINT nType, int cx, int cy) {
    CAutoCloseToolBox::OnSize(nType, cx, cy);
    // WM_SIZE can arrive before OnCreate has made the edit. In a box lower than the title the
    // height is held at 0: with a title of 13 and cy 10, -5 becomes 0.
    if (m_edit.GetSafeHwnd() != nullptr)
        m_edit.MoveWindow(0, m_titleHeight + 2, cx, std::max(0, cy - m_titleHeight - 2));
}

void CDescriptionToolBox::SetFlag(doc::FlagListEntry* entry) {
    if (entry == m_entry)
        return;
    // Set before the edit's text is replaced, so that a store during the change can't write the
    // new text into the previous entry.
    m_entry = entry;
    if (m_edit.GetSafeHwnd() != nullptr) {
        if (entry == nullptr) {
            m_edit.SetReadOnly(TRUE);
            m_edit.EnableWindow(FALSE);
            m_edit.SetWindowText(L"");
            // A disabled edit can't take keys, so the focus must not stay in it.
            if (IsActive())
                if (CWnd* main = AfxGetMainWnd())
                    main->SetFocus();
        } else {
            const doc::Flag* flag = entry->AsFlag();
            // A group is no single flag, so its description can be edited; only a cursor's is
            // locked.
            m_edit.SetReadOnly(flag != nullptr && flag->IsCursor());
            m_edit.EnableWindow(TRUE);
            m_edit.SetWindowText(ToEditText(entry->m_description).c_str());
        }
    }
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

bool CDescriptionToolBox::IsGroupShown() { return m_entry != nullptr && m_entry->IsGroup(); }

void CDescriptionToolBox::ShowNear(int x, int y) {
    PlaceHiddenFrameNear(x, y);
    ::ShowToolBox(m_pDockSite, kFlagDescriptionToolBox, true);
}

void CDescriptionToolBox::OnPaint() {
    CPaintDC dc(this);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CString label;
    label.LoadString(IsGroupShown() ? IDS_FLAG_DESCRIPTION_GROUP : IDS_FLAG_DESCRIPTION_FLAG);
    CFont* old = dc.SelectObject(GraphEx_GetBoldFont());
    dc.TextOut(0, 0, label);
    // Measured while the bold font is still selected, as the name starts where the bold label
    // ends.
    const int nameX = dc.GetTextExtent(label).cx;
    dc.SelectObject(GraphEx_GetUIFont());
    CString name;
    if (m_entry != nullptr)
        name = m_entry->GetName().c_str();
    else
        name.LoadString(IDS_FLAG_DESCRIPTION_NONE);
    dc.TextOut(nameX, 0, name);
    dc.SelectObject(old);
}

void CDescriptionToolBox::StoreDescription() {
    if (m_entry == nullptr)
        return;
    CString text;
    m_edit.GetWindowText(text);
    const std::wstring stored = FromEditText(std::wstring(text.GetString()));
    // Unchanged text is not set again.
    if (stored != m_entry->m_description)
        m_entry->SetDescription(stored);
}

BOOL CDescriptionToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kEditId && HIWORD(wParam) == EN_CHANGE) {
        // Typing keeps the box open.
        SetAutoClose(false);
        if (m_entry != nullptr) {
            StoreDescription();
            // The Flags box's Description column follows.
            if (CWnd* flags = ::GetToolBoxWindow(kFlagsToolBox))
                flags->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
        return TRUE;
    }
    // Unlike EN_CHANGE above, this goes on to the base class afterwards.
    if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        // Escape in the edit: back to the document.
        FocusDocument();
    }
    return CAutoCloseToolBox::OnCommand(wParam, lParam);
}

void CDescriptionToolBox::OnSetFocus(CWnd* pOldWnd) {
    CAutoCloseToolBox::OnSetFocus(pOldWnd);
    if (!IsMinimized() && m_edit.GetSafeHwnd() != nullptr)
        m_edit.SetFocus();
}

void CDescriptionToolBox::OnClose() {
    // Floating, the frame around the box closes; docked, nothing happens.
    if (!IsFloating())
        return;
    // A floating box sits in a dock bar inside its own frame, hence two steps up. The base OnClose
    // is not called: the default answer to WM_CLOSE would destroy the box.
    CWnd* dockBar = GetParent();
    if (CWnd* frame = dockBar != nullptr ? dockBar->GetParent() : nullptr)
        frame->SendMessage(WM_CLOSE);
}
