// CFloatListProperty is a list of doubles (the reference lines of a plot),
// shown as "{1.5, 2, 3}" and edited in CFloatListDlg. It is the one kind that
// saves and loads itself as XML.
#pragma once

#include "controls/CProperty.h"
#include "foundation/XmlString.h"
#include "platform/mfc/array.h"

class CFloatListProperty : public CProperty {
public:
    // An empty list, defined.
    CFloatListProperty(const CString& name, const CString& description, bool readOnly);

    // False when index lies outside the list.
    bool GetAt(int index, double& value) const;
    int GetCount() const { return static_cast<int>(m_values.GetSize()); }

    // <FloatListProperty> with one <value> ("%.17g") per entry, in list order,
    // at the writer's position.
    void Save(DM::XmlString& xml);
    // Replaces the list with the values of the "FloatListProperty" element
    // under the reader's current element. A missing element leaves the list
    // empty and counts an error on the reader. Neither the defined flag nor
    // the listeners are touched.
    void Load(DM::XmlString& xml);

    // "{v1, v2}": each value "%g" in the locale's decimal separator, joined
    // by the locale's list separator and a space; "{}" when undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    // Both open the list dialog; OK takes its list. The grid hears
    // OCN_VALUECHANGED however the dialog ends.
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    // Copies without notifying.
    void CopyValueFrom(const CProperty& source) override;
    // Same length and equal values (a value that is not a number equals nothing).
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

private:
    friend class CFloatListDlg;  // edits its working copy's list

    CArray<double, double> m_values;  // in the order added or loaded
};
