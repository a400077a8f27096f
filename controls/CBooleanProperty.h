// CBooleanProperty is a yes/no value, drawn as a check box with "Yes" or "No"
// and changed at once by a click on the box or by a key; it opens no editor.
#pragma once

#include "controls/CProperty.h"

class CBooleanProperty : public CProperty {
public:
    CBooleanProperty(const CString& name, const CString& description, bool value, bool readOnly);

    bool GetValue() const { return m_value; }
    // Defines the value and notifies, also when it did not change.
    void SetValue(bool value);

    // "Yes" or "No"; empty when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    // The edit-control characters, Enter, Space and J, N, Y in either case.
    bool IsInputChar(UINT ch) override;
    // J/Y: true, N: false (a change unless the value was already defined so);
    // Enter and Space: the opposite, always a change; anything else: no change.
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    // A click on or near the box toggles (an undefined value becomes true).
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

private:
    // Stores and defines the value; a change notifies the listeners. Then
    // answers the grid, last.
    void Store(CPropertyCtrl* grid, bool value, bool changed);

    bool m_value;
};
