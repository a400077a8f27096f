// CMeasureToolBox: the Measure box (3001). It paints what lies between the
// cursors "R" and "B" of the active document as a list of collapsible
// sections, each drawing its own body; a right click on a value offers to
// copy it. Opened floating next to the mouse, it closes again once the mouse
// leaves it (unless pinned). It keeps no document data: every paint reads
// the cursors afresh. User-interface thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/toolboxes/ToolBoxInterfaces.h"
#include "toolboxes/CAutoCloseToolBox.h"
#include "toolboxes/measure/CMeasureSection.h"

class CMeasureToolBox : public CAutoCloseToolBox, public IMeasureToolBox {
public:
    CMeasureToolBox();
    ~CMeasureToolBox() override;

    // IMeasureToolBox. A hidden floating box moves next to the screen point
    // (-1, -1: where it was) and closes itself again once the mouse leaves
    // it; in every case the main frame shows, restores or flashes the box and
    // focuses it.
    void ShowNear(int x, int y) override;
    bool GetDrawMeasureValues() const override;

    // Esc anywhere in the box goes back to the document (the box has no
    // edit, which alone would take the dialog-style keys).
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The client size (pixels) that shows the first sections, expanded and
    // whole, in the interface font in use.
    CSize ClientSizeShowing(std::size_t sections) const;
    // Shows the Time and Samples sections whole, docked or floating.
    CSize ContentSize(UINT dockBarId) const override;

    // The sections a box shows whole at its default sizes: Time and Samples.
    static constexpr std::size_t kSectionsShownByDefault = 2;

    CMeasureSection& GetSection(std::size_t index) { return *m_sections[index]; }
    std::size_t GetSectionCount() const { return m_sections.size(); }
    const std::wstring& GetCopyText() const { return m_copyText; }

protected:
    // The document measured: the active one.
    virtual COrvalenDoc* GetMeasuredDocument();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnCopy();
    DECLARE_MESSAGE_MAP()

private:
    // Toggles the section whose title holds the point; false when none does.
    bool ToggleSectionAt(CPoint point);
    void PaintSections(CDC& dc, const CRect& client);

    std::vector<std::unique_ptr<CMeasureSection>> m_sections;
    std::wstring m_copyText;               // the value under the pending right click, of the last paint
    std::optional<CPoint> m_rightClick;    // client coordinates
};
