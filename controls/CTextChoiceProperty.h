// CTextChoiceProperty is an index into a list of texts shared with its owner
// and its copies; one entry (the default) may be drawn in bold.
#pragma once

#include <memory>
#include <vector>

#include "controls/CProperty.h"
#include "controls/IChoiceProperty.h"
#include "controls/ITextProvider.h"

class CTextChoiceProperty : public CProperty, public IChoiceProperty, public ITextProvider {
public:
    using Texts = std::shared_ptr<std::vector<CString>>;

    // The selection is kept as given until SetSelection clamps it.
    CTextChoiceProperty(const CString& name, const CString& description, int selection, bool readOnly);

    void SetItems(Texts texts) { m_texts = std::move(texts); }
    void SetDefaultIndex(int index) { m_defaultIndex = index; }
    int GetDefaultIndex() const { return m_defaultIndex; }
    int GetSelection() const { return m_selection; }
    // Clamped to the list once one is set; notifies even when unchanged.
    void SetSelection(int index) override;

    int GetCount() override;
    // Empty when no list is set or index lies outside it.
    CString GetEntryText(int index) override;

    // The selected text; empty when undefined, without a list, or when the
    // selection lies outside the list.
    CString GetText() override;
    void Draw(CDC* dc, const CRect& valueCell) override;
    bool IsInputChar(UINT ch) override;
    void OnInputChar(CPropertyCtrl* grid, CFont* font, CRect valueCell, UINT ch) override;
    void OnClick(CPropertyCtrl* grid, CFont* font, CRect valueCell, CPoint pointInCell) override;
    void CopyValueFrom(const CProperty& source) override;
    bool IsValueEqual(const CProperty& other) const override;
    CProperty* CreateCopy() const override;

private:
    bool HoldsIndex(int index) const { return m_texts && index >= 0 && index < static_cast<int>(m_texts->size()); }

    int m_selection;
    int m_defaultIndex = -1;
    Texts m_texts;
};
