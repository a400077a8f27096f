/*
 * Runs one text edit from window creation to a single commit or cancel. Create stores the text and
 * flags, and OnCreate, called while the window is being made, puts them to use. Enter, Escape and
 * focus loss all lead to EndEdit, which posts the close, settles the text and informs the parent.
 * The window goes later, when the posted message is handled, and PostNcDestroy then frees an
 * editor made in the heap form.
 */
#include "controls/CInPlaceEditor.h"

#include "controls/CPropertyCtrl.h"
#include "foundation/renderer/GraphEx.h"

namespace {

CString& LastEditText() {
    static CString text;
    return text;
}

constexpr int kMargin = 3;       // pixels left and right of the text
constexpr int kExtraWidth = 25;  // beyond the text, for typing
constexpr int kExtraHeight = 4;

}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceEditor, CEdit)
    ON_WM_CREATE()
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
    ON_WM_GETDLGCODE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_MOUSEWHEEL()
    ON_CONTROL_REFLECT(EN_CHANGE, OnTextChanged)
END_MESSAGE_MAP()

CInPlaceEditor::CInPlaceEditor(CRect rect, CWnd* parent, UINT id, LPCWSTR text, bool border, bool cancelOnFocusLoss,
                               bool modified, DWORD extraStyle) {
    // Set only after creation succeeds: if creation fails, PostNcDestroy may run while the
    // constructor is still active and must not delete the object.
    if (Create(rect, parent, id, text, border, cancelOnFocusLoss, modified, extraStyle))
        m_autoDelete = true;
}

BOOL CInPlaceEditor::Create(CRect rect, CWnd* parent, UINT id, LPCWSTR text, bool border, bool cancelOnFocusLoss,
                            bool modified, DWORD extraStyle) {
    // All state is set before CEdit::Create, because OnCreate runs inside that call and reads
    // m_text. Clearing m_ended lets an owner use the same object for another edit.
    m_text = text ? text : L"";
    m_cancelOnFocusLoss = cancelOnFocusLoss;
    m_modified = modified;
    m_ended = false;
    m_firstChangePending = true;
    const DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (border ? WS_BORDER : 0) | extraStyle;
    return CEdit::Create(style, rect, parent, id);
}

BOOL CInPlaceEditor::CreateAtPoint(CPoint topLeft, CWnd* parent, UINT id, LPCWSTR text, bool border,
                                   bool cancelOnFocusLoss, bool modified, DWORD extraStyle) {
    // Stored ahead of Create because MeasureText reads m_text. A text measuring 40 by 13 gives a
    // window of 65 by 17.
    m_text = text ? text : L"";
    const CSize size = MeasureText(EditFont());
    const CRect rect(topLeft.x, topLeft.y, topLeft.x + size.cx + kExtraWidth, topLeft.y + size.cy + kExtraHeight);
    return Create(rect, parent, id, text, border, cancelOnFocusLoss, modified, extraStyle);
}

CFont* CInPlaceEditor::EditFont() const {
    return m_font ? m_font : GraphEx_GetUIFont();
}

void CInPlaceEditor::ApplyFont(bool redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(EditFont()->m_hObject), redraw ? TRUE : FALSE);
}

CSize CInPlaceEditor::MeasureText(CFont* font) const {
    // A null window gives the screen's context, so measuring works before the editor has a window.
    CClientDC screen(nullptr);
    CFont* previous = screen.SelectObject(font);
    const CSize size = screen.GetTextExtent(m_text);
    screen.SelectObject(previous);
    return size;
}

void CInPlaceEditor::SetEditFont(CFont* font, bool resize) {
    m_font = font;
    if (!m_hWnd)
        return;
    // The margins are read before the font change and put back after it, so a new font does not
    // alter them.
    const DWORD margins = GetMargins();
    ApplyFont(true);
    SetMargins(LOWORD(margins), HIWORD(margins));
    if (resize) {
        // m_text still holds the initial text here; typed text is not read back until EndEdit
        // commits.
        const CSize size = MeasureText(EditFont());
        SetWindowPos(nullptr, 0, 0, size.cx + kExtraWidth, size.cy + kExtraHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

const CString& CInPlaceEditor::GetLastEditText() {
    return LastEditText();
}

int CInPlaceEditor::OnCreate(LPCREATESTRUCT createStruct) {
    if (CEdit::OnCreate(createStruct) == -1)
        return -1;
    ApplyFont(false);
    SetMargins(kMargin, kMargin);
    // This limits what the user can enter, not text set by the program.
    LimitText(kTextLimit);
    SetWindowText(m_text);
    SetFocus();
    // Everything selected: the first character typed replaces the text.
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    return 0;
}

void CInPlaceEditor::OnTextChanged() {
    // The first change is used up by the text set in OnCreate; later ones count as the user's. A
    // flag that Create set to true stays true.
    if (m_firstChangePending)
        m_firstChangePending = false;
    else
        m_modified = true;
}

void CInPlaceEditor::OnChar(UINT ch, UINT repeat, UINT flags) {
    // Enter and Escape end the edit and are not passed on. Other characters, Backspace included,
    // must get past the filter if there is one.
    if (ch == VK_RETURN) {
        EndEdit(true);
        return;
    }
    if (ch == VK_ESCAPE) {
        EndEdit(false);
        return;
    }
    if (!m_filter || m_filter->AcceptChar(ch, repeat, flags))
        CEdit::OnChar(ch, repeat, flags);
}

void CInPlaceEditor::OnKillFocus(CWnd* newWnd) {
    CEdit::OnKillFocus(newWnd);
    if (newWnd == this)
        return;
    // Commits only if focus loss is allowed to commit and the text counts as modified. An
    // unchanged text is therefore cancelled and the parent sees no new value.
    EndEdit(!m_cancelOnFocusLoss && m_modified);
}

void CInPlaceEditor::EndEdit(bool commit) {
    if (m_ended)
        return;
    // Set first, because closing the window or notifying the parent can take the focus away and
    // call EndEdit again.
    m_ended = true;
    // Posted rather than sent, so the window still exists for reading the text and notifying the
    // parent below.
    PostMessage(WM_CLOSE);
    if (commit) {
        GetWindowText(m_text);
        if (m_filter)
            m_filter->ApplyText(m_text);
    }
    // The parent may delete the filter once it hears of the end; characters
    // still queued for this window must not reach it.
    m_filter = nullptr;
    // Stored before the notification, so the parent's handler can already read it through
    // GetLastEditText.
    LastEditText() = m_text;
    if (CWnd* parent = GetParent())
        SendControlNotify(parent->m_hWnd, m_hWnd, static_cast<UINT>(GetDlgCtrlID()),
                          commit ? OCN_VALUECHANGED : OCN_STATECHANGED);
}

UINT CInPlaceEditor::OnGetDlgCode() {
    return DLGC_WANTALLKEYS;  // Enter, Escape and Tab reach the editor inside dialogs
}

int CInPlaceEditor::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_ACTIVATE;
}

BOOL CInPlaceEditor::OnMouseWheel(UINT, short, CPoint) {
    return TRUE;  // swallowed: neither the editor nor the grid below scrolls
}

void CInPlaceEditor::PostNcDestroy() {
    CEdit::PostNcDestroy();
    // Must be the last step, since no member may be touched after it; an editor owned as a member
    // skips it.
    if (m_autoDelete)
        delete this;
}
