// A property kind for grid tests that records what the grid hands it and
// answers the grid at once, as a kind without an editor does.
#pragma once

#include "controls/PropertyEditing.h"

namespace grid_test {

class ProbeProperty : public CProperty {
public:
    ProbeProperty(const CString& name, bool readOnly = false, CString text = GetNoTextMarker())
        : CProperty(name, L"", readOnly), m_text(text) {}

    int clicks = 0;
    std::vector<UINT> typed;
    CPoint lastPoint;
    CRect lastCell;

    CString GetText() override { return m_text; }
    void Draw(CDC*, const CRect&) override {}
    bool IsInputChar(UINT ch) override { return ch == L'x'; }
    void OnInputChar(CPropertyCtrl* grid, CFont*, CRect cell, UINT ch) override {
        typed.push_back(ch);
        lastCell = cell;
        AnswerGrid(grid, OCN_STATECHANGED);
    }
    void OnClick(CPropertyCtrl* grid, CFont*, CRect cell, CPoint point) override {
        ++clicks;
        lastCell = cell;
        lastPoint = point;
        AnswerGrid(grid, OCN_STATECHANGED);
    }
    void CopyValueFrom(const CProperty&) override {}
    bool IsValueEqual(const CProperty&) const override { return true; }
    CProperty* CreateCopy() const override { return new ProbeProperty(L""); }

private:
    CString m_text;
};

}  // namespace grid_test
