// CColorProperty is a colour (COLORREF, 0x00BBGGRR) shown as a swatch with its
// "#RRGGBB" text; a click on the swatch opens the colour dialog, a click on
// the text or a typed character an in-place editor for the hexadecimal text.
#pragma once

#include "controls/CProperty.h"
#include "controls/IInPlaceEditInputFilter.h"

class CColorProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    CColorProperty(const CString& name, const CString& description, COLORREF value, bool readOnly);

    COLORREF GetColor() const { return m_color; }
    // Defines the colour without notifying.
    void SetColor(COLORREF value);
    // "#RRGGBB" or "RRGGBB" (a signed 32-bit hexadecimal number that
    // saturates; its low 24 bits are the colour); defines and notifies.
    void SetColorText(CString text);

    // "#RRGGBB"; empty when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    // The edit-control characters, "#" and hexadecimal digits.
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

    // A trimmed, non-empty text goes to SetColorText.
    void ApplyText(CString text) override;
    bool AcceptChar(UINT ch, UINT repeatCount, UINT flags) override;

private:
    COLORREF m_color;
};
