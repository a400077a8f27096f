// CTextChoiceDropDownList is the drop-down list of the text choices and the
// enumeration: one line per text, the default entry in bold.
#pragma once

#include "controls/CChoiceDropDownList.h"
#include "controls/IChoiceProperty.h"
#include "controls/ITextProvider.h"

class CTextChoiceDropDownList : public CChoiceDropDownList {
public:
    // The choice and the texts are usually one property; defaultIndex is the
    // entry drawn in bold (-1: none).
    CTextChoiceDropDownList(IChoiceProperty* choice, ITextProvider* texts, int defaultIndex);

protected:
    bool Show(CPropertyCtrl* grid, CRect cellOnScreen, int current) override;
    void StoreSelection(int itemData) override;
    void ForgetProperty() override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

private:
    IChoiceProperty* m_choice;
    ITextProvider* m_texts;  // read while the list is filled; the items keep copies
    int m_defaultIndex;
};
