// CIntProperty is a signed 128-bit integer typed in decimal in an in-place
// editor (at most 38 characters, which always fit).
#pragma once

#include <absl/numeric/int128.h>

#include "controls/CProperty.h"
#include "controls/IInPlaceEditInputFilter.h"

class CIntProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    static constexpr int kMaxTextLength = 38;  // characters after trimming

    CIntProperty(const CString& name, const CString& description, LONGLONG value, bool readOnly);

    // The low 64 bits of the value.
    LONGLONG GetValue() const { return static_cast<LONGLONG>(absl::Int128Low64(m_value)); }
    // Sign-extends, defines the value and notifies.
    void SetValue(LONGLONG value);
    // Moves a value outside min..max to the nearer bound and notifies; false
    // when the value was inside. The defined flag is left alone.
    bool Clamp(LONGLONG min, LONGLONG max);
    // Reads decimal digits, skipping spaces: "-" before the first non-zero
    // digit makes the value negative, a second "-" ends the parse (negative),
    // a "-" after a non-zero digit or any other character ends it.
    void ParseText(const CString& text);

    // Decimal, "-" before negative values; empty when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

    // Trimmed text of 1 to 38 characters: parsed, defined and notified;
    // anything else changes nothing.
    void ApplyText(CString text) override;
    bool AcceptChar(UINT ch, UINT repeatCount, UINT flags) override;

private:
    void OpenEditor(CPropertyCtrl* grid, CFont* font, const CRect& valueCell, UINT typed);

    absl::int128 m_value;
};
