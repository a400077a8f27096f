// CFloatProperty is a double typed as text in an in-place editor, in the
// user's locale (decimal point or comma).
#pragma once

#include "controls/CProperty.h"
#include "controls/IInPlaceEditInputFilter.h"

class CFloatProperty : public CProperty, public IInPlaceEditInputFilter {
public:
    CFloatProperty(const CString& name, const CString& description, double value, bool readOnly);

    double GetValue() const { return m_value; }
    // Defines the value and notifies.
    void SetValue(double value);
    // Below min: min; otherwise above max: max (so with min above max every
    // value not below min becomes max); notifies and answers true on a change.
    // A value that is not a number stays. The defined flag is left alone.
    bool Clamp(double min, double max);

    // "%.16g" in the locale's decimal separator; empty when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    // Plain double equality: a value that is not a number equals nothing.
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

    // A trimmed, non-empty text: its longest number prefix under the user's
    // locale (0 without one) is the value, defined and notified.
    void ApplyText(CString text) override;
    bool AcceptChar(UINT ch, UINT repeatCount, UINT flags) override;

private:
    double m_value;
};
