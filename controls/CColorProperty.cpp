/*
 * Holds one colour and converts it between COLORREF and hexadecimal text, whose byte order is the
 * reverse. Editing takes two routes: the swatch runs the modal colour dialog and stores its result
 * directly, while the text opens an editor whose result comes back through ApplyText and
 * SetColorText. Changes by text, dialog or copy notify with the old colour; SetColor stays silent.
 */
#include "controls/CColorProperty.h"

#include "controls/CColorChooser.h"
#include "controls/PropertyEditing.h"
#include "platform/win32/crt_numbers.h"

CColorProperty::CColorProperty(const CString& name, const CString& description, COLORREF value, bool readOnly)
    : CProperty(name, description, readOnly), m_color(value) {}

void CColorProperty::SetColor(COLORREF value) {
    m_color = value;
    SetValueDefined(true);
}

void CColorProperty::SetColorText(CString text) {
    if (text.Left(1) == L"#")
        text = text.Mid(1);
    // "#FF8000" becomes 0xFF8000, which splits into red 0xFF, green 0x80 and blue 0 and is stored
    // as 0x000080FF.
    const auto number = static_cast<DWORD>(platform::WinWcstol(text.GetString(), nullptr, 16));
    const COLORREF old = m_color;
    // The text reads red first (0xRRGGBB); the value keeps red in the low byte.
    m_color = RGB((number >> 16) & 0xFF, (number >> 8) & 0xFF, number & 0xFF);
    SetValueDefined(true);
    NotifyChange(&old);
}

CString CColorProperty::GetText() {
    CString text;
    // Six padded digits keep leading zeros: RGB(0, 128, 255) reads "#0080FF".
    if (IsValueDefined())
        text.Format(L"#%06X", static_cast<unsigned>(GetRValue(m_color)) << 16 |
                                  static_cast<unsigned>(GetGValue(m_color)) << 8 | GetBValue(m_color));
    return text;
}

void CColorProperty::Draw(CDC* dc, const CRect& valueCell) {
    const int height = valueCell.Height();
    CPen outline(PS_SOLID, 1, IsReadOnly() ? ::GetSysColor(COLOR_BTNSHADOW) : RGB(0, 0, 0));
    CBrush fill(IsValueDefined() ? m_color : ::GetSysColor(COLOR_WINDOW));
    CPen* previousPen = dc->SelectObject(&outline);
    CBrush* previousBrush = dc->SelectObject(&fill);
    // The swatch scales with the row: in a cell 18 pixels high it spans x 4 to 18, leaving the
    // text to start further right.
    dc->Rectangle(valueCell.left + 4, valueCell.top + 2, valueCell.left + height, valueCell.bottom - 2);
    // Both old objects go back before the local pen and brush are destroyed, as GDI objects must
    // not be deleted while selected.
    dc->SelectObject(previousBrush);
    dc->SelectObject(previousPen);
    if (IsValueDefined())
        DrawValueText(dc, valueCell, height + 5, GetText(), IsReadOnly());
}

bool CColorProperty::IsInputChar(UINT ch) {
    return IsEditControlChar(ch) || ch == L'#' || (ch >= L'0' && ch <= L'9') || (ch >= L'A' && ch <= L'F') ||
           (ch >= L'a' && ch <= L'f');
}

bool CColorProperty::AcceptChar(UINT ch, UINT, UINT) {
    // The open editor takes the same characters that can open it.
    return IsInputChar(ch);
}

void CColorProperty::OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) {
    OpenPropertyEditor(grid, font, valueCell, GetText(), this, ch);
}

void CColorProperty::OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) {
    // Same border as the boolean check box: in a cell 18 pixels high, x from 20 on is text.
    if (pointInCell.x >= valueCell.Height() + 2) {
        OpenPropertyEditor(grid, font, valueCell, GetText(), this, 0);
        return;
    }
    CColorChooser chooser;
    if (chooser.Choose(m_color) == IDOK) {
        const COLORREF old = m_color;
        m_color = chooser.GetColor();
        SetValueDefined(true);
        NotifyChange(&old);
    }
    // Also after a cancel: the grid's edit ends either way.
    AnswerGrid(grid, OCN_VALUECHANGED);
}

void CColorProperty::ApplyText(CString text) {
    text.Trim();
    // Clearing the text leaves the colour as it was, with no notification.
    if (!text.IsEmpty())
        SetColorText(text);
}

void CColorProperty::CopyValueFrom(const CProperty& source) {
    const COLORREF old = m_color;
    // The cast is unchecked: source must be a CColorProperty.
    m_color = static_cast<const CColorProperty&>(source).m_color;
    NotifyChange(&old);
}

bool CColorProperty::IsValueEqual(const CProperty& other) const {
    return m_color == static_cast<const CColorProperty&>(other).m_color;
}

CProperty* CColorProperty::CreateCopy() const {
    return new CColorProperty(L"", L"", m_color, false);
}
