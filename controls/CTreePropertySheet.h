// CTreePropertySheet is a property sheet that lists its pages in a tree on
// the left instead of tabs: the tab control is hidden, the pages and buttons
// move right to make room, and selecting a tree item shows its page. Ctrl+Tab,
// Ctrl+Shift+Tab, Ctrl+Page Down and Ctrl+Page Up, and Up and Down in the
// tree, step through the pages in the tree's order, wrapping at the ends.
// A derived sheet may make it resizable before it is made.
#pragma once

#include "controls/CGuiFontPropertySheet.h"
#include "controls/CResizer.h"
#include "controls/CSizeGrip.h"
#include "controls/CTreeCtrlEx.h"

class CTreePropertySheet : public CGuiFontPropertySheet, public CResizer {
public:
    // The page tree: Up and Down step through the pages.
    class CPageTreeCtrl : public CTreeCtrlEx {
    public:
        explicit CPageTreeCtrl(CTreePropertySheet& sheet);
        void OnNextItem() override;
        void OnPreviousItem() override;

    private:
        CTreePropertySheet& m_sheet;
    };

    // A caller's record of the sheet's window size (pixels), written on every
    // size change of a resizable sheet and taken when it is made again.
    struct Placement {
        int width = 0;
        int height = 0;
        bool maximised = false;
    };

    static constexpr UINT kPageTreeId = 30583;
    static constexpr DWORD_PTR kNoPage = static_cast<DWORD_PTR>(-1);  // item data of a grouping item

    explicit CTreePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;

    // Fills the tree; returns the page count. Here one root item per page.
    virtual int BuildPageTree();
    // An item for the page (or, with -1, a grouping item) as the parent's last
    // child; title: a text, a string id, or null for the page's title.
    HTREEITEM AddPageToTree(int page, LPCTSTR title, HTREEITEM parent);
    // The page's tab text, or its number (from 1) when that is empty; empty
    // for an index outside the pages.
    CString GetPageTitle(int page) const;
    // Selects the page's item and shows the page; 0 when no item has it.
    BOOL SelectPage(int page);
    void NextPage();
    void PreviousPage();

    // On PSCB_PRECREATE gives the modal sheet a sizing border and a maximise box.
    static int CALLBACK ModalSheetCallback(HWND hwnd, UINT message, LPARAM lParam);

protected:
    // The item after or before this one in depth-first order, wrapping.
    HTREEITEM GetNextTreeItem(HTREEITEM item) const;
    HTREEITEM GetPreviousTreeItem(HTREEITEM item) const;
    // Selects an item with the sheet's own hand: page activation does not run.
    void SelectQuietly(HTREEITEM item);
    int PageOf(HTREEITEM item) const;

    afx_msg void OnSelChanging(NMHDR* pNotifyStruct, LRESULT* pResult);
    afx_msg LRESULT OnIsDialogMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()

    CPageTreeCtrl m_pageTree;
    int m_treeWidth;  // pixels; a derived sheet may change it before the window is made
    CSizeGrip m_sizeGrip;
    CSize m_minTrackSize{0, 0};
    bool m_resizable = false;
    bool m_inSelectionChange = false;
    Placement* m_placement = nullptr;  // the caller's, outliving the sheet

private:
    void StepPage(bool forward);
    void MakeRoomForTree(int tabRowHeight, const CRect& tabRect, const CRect& pageRect);
    void CreatePageTree(const CRect& rect);
    void InitResizing();
};
