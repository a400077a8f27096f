// The Measure box's three sections: Time (the cursor times, their difference
// and its frequency), Samples (the current signal's sample indices at the
// cursors, the count between them, rate and time per sample) and Values (the
// signal's values at the cursors, their difference and slope, and the check
// box that switches the graph's lines at the measured values).
#pragma once

#include "toolboxes/measure/CMeasureSection.h"

class CTimeMeasureSection : public CMeasureSection {
public:
    explicit CTimeMeasureSection(std::wstring* copyText);
    int BodyHeight(int lineHeight) const override;
    // A cursor's label column and a time in the current time format.
    int BodyWidth(CDC& dc, CFont* font, CFont* boldFont) const override;
    void Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
              std::optional<CPoint> rightClick) override;
};

class CRecordMeasureSection : public CMeasureSection {
public:
    explicit CRecordMeasureSection(std::wstring* copyText);
    int BodyHeight(int lineHeight) const override;
    // The cursors' label column with a sample index, and the count, rate
    // and duration column with their values, each of up to four places
    // before the point and seven digits ("9 999 999").
    int BodyWidth(CDC& dc, CFont* font, CFont* boldFont) const override;
    void Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
              std::optional<CPoint> rightClick) override;
};

class CValueMeasureSection : public CMeasureSection {
public:
    static constexpr UINT kCheckBoxId = 3250;

    explicit CValueMeasureSection(std::wstring* copyText);
    int BodyHeight(int lineHeight) const override;
    void Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
              std::optional<CPoint> rightClick) override;
    void CreateControls(CWnd* parent, CFont* font) override;
    void HideControls() override;
    // The check box: the flag follows it, goes to the registry and every
    // open document redraws its views.
    bool OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Whether the graph draws lines at the measured values ("DrawMeasureValues",
    // on until the registry says otherwise); one flag for the whole program.
    static bool GetDrawMeasureValues() { return s_drawMeasureValues; }
    CButton& GetCheckBox() { return m_checkBox; }

private:
    static inline bool s_drawMeasureValues = true;
    CButton m_checkBox;
};
