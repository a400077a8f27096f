// CEnumTypeProperty is a signal's "Enumeration": an index into the enumeration
// types of the document's providers, entry 0 meaning none.
#pragma once

#include <vector>

#include "controls/CProperty.h"
#include "controls/IChoiceProperty.h"
#include "controls/ITextProvider.h"
#include "enumtypes/IEnumTypeDefinitionProvider.h"

class CEnumTypeProperty : public CProperty, public IChoiceProperty, public ITextProvider {
public:
    CEnumTypeProperty(const CString& name, const CString& description, bool readOnly);

    // Rebuilds the entries from the providers (which must outlive them),
    // reapplies the selection (clamped, notified) and is read-only exactly
    // when no provider offers a definition. A provider whose list changes
    // needs this call again.
    void SetEnumTypes(const std::vector<IEnumTypeDefinitionProvider*>& providers);
    int GetSelection() const { return m_selection; }
    // Null for entry 0.
    const EnumTypeDefinition* GetSelectedEntry() const;
    // Clamped to the entries; notifies even when unchanged.
    void SetSelection(int index) override;
    // The first entry with exactly this text, else the first equal ignoring
    // case, else entry 0.
    void SelectByText(const CString& text);

    int GetCount() override { return static_cast<int>(m_entries.size()); }
    // "(none)" for entry 0 (and outside the entries), else the definition's name.
    CString GetEntryText(int index) override;

    // The text at the stored selection, also while the value is undefined.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

private:
    int m_selection = 0;
    std::vector<IEnumTypeDefinitionProvider*> m_providers;  // not owned
    std::vector<const EnumTypeDefinition*> m_entries;       // null first; point into the providers' lists
};
