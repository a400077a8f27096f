/*
 * Keeps a 128-bit integer and converts it to and from the text shown and edited in the grid.
 * Typing and clicking open the same editor with this property as its input filter: AcceptChar
 * screens characters as they are typed, and ApplyText parses the committed text. Changes hand the
 * previous value to NotifyChange after the new one is stored.
 */
#include "controls/CIntProperty.h"

#include <algorithm>
#include <string>

#include "controls/PropertyEditing.h"

CIntProperty::CIntProperty(const CString& name, const CString& description, LONGLONG value, bool readOnly)
    : CProperty(name, description, readOnly), m_value(value) {}

// Takes 64 bits, although the stored value is wider and typed text can exceed that range.
void CIntProperty::SetValue(LONGLONG value) {
    const absl::int128 old = m_value;
    m_value = value;
    SetValueDefined(true);
    NotifyChange(&old);
}

// Both limits belong to the range. With 0 to 100, a value of 150 becomes 100 and returns true,
// while 100 itself returns false without a notification.
bool CIntProperty::Clamp(LONGLONG min, LONGLONG max) {
    const absl::int128 old = m_value;
    if (m_value < min)
        m_value = min;
    else if (m_value > max)
        m_value = max;
    else
        return false;
    NotifyChange(&old);
    return true;
}

void CIntProperty::ParseText(const CString& text) {
    // Unsigned, so that a longer text than the editor allows wraps instead of
    // overflowing; 38 digits always fit.
    absl::uint128 value = 0;
    bool negative = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L' ')
            continue;
        if (c >= L'0' && c <= L'9') {
            // Earlier digits move up one decimal place: "-1 20x9" runs through 1, 12 and 120,
            // skips the space, stops at the x and yields -120. Text without digits yields 0.
            value = value * 10 + (c - L'0');
        } else if (c == L'-' && value == 0 && !negative) {
            negative = true;
        } else {
            break;  // a "-" after a digit or a second one, or anything else
        }
    }
    // Unsigned negation wraps, so 5 becomes 2^128 - 5, which reads as -5 once converted to signed.
    m_value = static_cast<absl::int128>(negative ? -value : value);
}

CString CIntProperty::GetText() {
    if (!IsValueDefined())
        return CString();
    // The magnitude as unsigned, so that the smallest value prints too.
    absl::uint128 magnitude = m_value < 0 ? -absl::uint128(m_value) : absl::uint128(m_value);
    std::wstring digits;
    // Digits come out lowest first, so -120 is collected as "021-" and then reversed. Testing at
    // the end of the loop makes zero print as "0".
    do {
        digits.push_back(static_cast<wchar_t>(L'0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (m_value < 0)
        digits.push_back(L'-');
    std::reverse(digits.begin(), digits.end());
    return CString(digits.c_str());
}

void CIntProperty::Draw(CDC* dc, const CRect& valueCell) {
    if (IsValueDefined())
        DrawValueText(dc, valueCell, 4, GetText(), IsReadOnly());
}

bool CIntProperty::IsInputChar(UINT ch) {
    // The minus sign is let through at any position; ParseText decides whether it counts.
    return IsEditControlChar(ch) || (ch >= L'0' && ch <= L'9') || ch == L'-';
}

bool CIntProperty::AcceptChar(UINT ch, UINT, UINT) {
    return IsInputChar(ch);
}

void CIntProperty::OpenEditor(CPropertyCtrl* grid, CFont* font, const CRect& valueCell, UINT typed) {
    // The typed character is posted: it arrives after the limit is set.
    if (CInPlaceEditor* editor = OpenPropertyEditor(grid, font, valueCell, GetText(), this, typed))
        editor->LimitText(kMaxTextLength);
}

void CIntProperty::OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) {
    OpenEditor(grid, font, valueCell, ch);
}

void CIntProperty::OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint) {
    OpenEditor(grid, font, valueCell, 0);
}

void CIntProperty::ApplyText(CString text) {
    text.Trim();
    // Blank or overlong text leaves the value and its defined state as they were, with no
    // notification. The length is taken after trimming, so outer spaces do not count.
    if (text.GetLength() < 1 || text.GetLength() > kMaxTextLength)
        return;
    const absl::int128 old = m_value;
    ParseText(text);
    SetValueDefined(true);
    NotifyChange(&old);
}

void CIntProperty::CopyValueFrom(const CProperty& source) {
    const absl::int128 old = m_value;
    // Only the number is copied here. The source must be an integer property too, because the cast
    // is unchecked.
    m_value = static_cast<const CIntProperty&>(source).m_value;
    NotifyChange(&old);
}

bool CIntProperty::IsValueEqual(const CProperty& other) const {
    return m_value == static_cast<const CIntProperty&>(other).m_value;
}

CProperty* CIntProperty::CreateCopy() const {
    auto* copy = new CIntProperty(L"", L"", 0, false);
    // Assigned directly because the constructor takes only 64 bits and would cut off a larger
    // value.
    copy->m_value = m_value;
    return copy;
}
