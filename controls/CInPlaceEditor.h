// CInPlaceEditor is the single-line edit laid over a cell to edit its text in
// place. It ends once, by commit (Enter, or losing the focus when that
// commits) or cancel (Escape, or losing the focus otherwise), and then tells
// its parent with OCN_VALUECHANGED or OCN_STATECHANGED as its last step.
//
// Heap form: constructed with the window's arguments, it deletes itself when
// its window is gone. Member form: the owner creates the window and keeps the
// object to read GetText afterwards.
#pragma once

#include "controls/IInPlaceEditInputFilter.h"
#include "platform/afxwin/afxwin.h"

class CInPlaceEditor : public CEdit {
public:
    // Heap form: creates the window at once.
    CInPlaceEditor(CRect rect, CWnd* parent, UINT id, LPCWSTR text, bool border, bool cancelOnFocusLoss, bool modified,
                   DWORD extraStyle);
    // Member form: no window yet.
    CInPlaceEditor() = default;

    // Styles WS_CHILD, WS_VISIBLE, ES_AUTOHSCROLL, WS_BORDER with border, and
    // extraStyle (0 or ES_RIGHT). modified: whether losing the focus commits
    // even without typing.
    BOOL Create(CRect rect, CWnd* parent, UINT id, LPCWSTR text, bool border, bool cancelOnFocusLoss, bool modified,
                DWORD extraStyle);
    // In a rectangle fitted to the text (25 pixels wider, 4 taller) at topLeft.
    BOOL CreateAtPoint(CPoint topLeft, CWnd* parent, UINT id, LPCWSTR text, bool border, bool cancelOnFocusLoss,
                       bool modified, DWORD extraStyle);

    // Null: the interface font. With resize, the window fits the text again.
    void SetEditFont(CFont* font, bool resize);
    // Not owned; dropped once the edit has ended.
    void SetInputFilter(IInPlaceEditInputFilter* filter) { m_filter = filter; }
    bool IsActive() const { return ::IsWindow(m_hWnd) != FALSE; }
    // After the edit: the committed text, or the initial text after a cancel.
    const CString& GetText() const { return m_text; }
    // The text of the editor that ended last, program-wide.
    static const CString& GetLastEditText();

    void EndEdit(bool commit);

    static constexpr int kTextLimit = 1000;  // characters

protected:
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT createStruct);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg int OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnTextChanged();
    DECLARE_MESSAGE_MAP()

private:
    CFont* EditFont() const;
    CSize MeasureText(CFont* font) const;
    void ApplyFont(bool redraw);

    CString m_text;
    bool m_firstChangePending = false;  // the next EN_CHANGE comes from the initial text
    CFont* m_font = nullptr;
    bool m_autoDelete = false;
    bool m_cancelOnFocusLoss = false;
    bool m_modified = false;
    bool m_ended = false;
    IInPlaceEditInputFilter* m_filter = nullptr;
};
