// CSearchableTreePropertySheet is a tree property sheet with a search box
// above the page tree. Typing words filters the tree to the pages whose
// texts hold all of them (as parts of words), shown in bold with the path to
// them. A page's text is its item's text and the captions of the controls of
// its dialog template, read from the resources, so that a setting is found
// by its label before its page was ever shown.
#pragma once

#include "controls/CTreePropertyPage.h"
#include "controls/CTreePropertySheet.h"

#include <memory>
#include <vector>

class CSearchableTreePropertySheet : public CTreePropertySheet {
public:
    static constexpr UINT kSearchEditId = 30584;

    explicit CSearchableTreePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSearchableTreePropertySheet() override;

    BOOL OnInitDialog() override;

    // The captions of the controls of the page's dialog template, separated
    // by single spaces; empty when the page has no template resource.
    CString ParseDialogTemplate(int page) const;
    // Lower-case words of letters separated by single spaces: '&' is dropped,
    // every other character that is no letter (digits too) separates words.
    static CString NormalizeSearchText(const CString& text);

protected:
    // One per tree item, in pre-order; the sheet owns them all.
    struct PageNode {
        int page = -1;  // the item's data: a page index, or -1 for a grouping item
        PageNode* parent = nullptr;
        std::vector<PageNode*> children;
        CString itemText;
        CString searchText;  // normalised item text and control captions
        bool bold = false;   // matches the search
        int visibleCount = 0;  // above 0: shown
    };

    void CollectPageTexts(HTREEITEM item, PageNode* parent);
    void CreateSearchEdit();
    afx_msg void OnSearchTextChanged();
    DECLARE_MESSAGE_MAP()

    CEdit m_searchEdit;
    std::vector<std::unique_ptr<PageNode>> m_nodes;

private:
    void MarkMatches(const CString& normalised);
    void InsertVisible(const PageNode& node, HTREEITEM parent);
};

// A page of a searchable sheet: a CTreePropertyPage with nothing added.
class CSearchableTreePropertyPage : public CTreePropertyPage {
public:
    CSearchableTreePropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, bool resizable = false)
        : CTreePropertyPage(nIDTemplate, nIDCaption, resizable) {}
};
