/*
 * Once the dialog is up, the sheet walks the page tree and keeps a node per item with its
 * normalised search text, then makes room for the search edit above the tree. A change of the edit
 * normalises the typed text in the same way, marks the matching nodes and the path to them,
 * empties the tree and builds it again from the marked nodes. The nodes are the lasting record and
 * the tree a view of them, so they must be collected before the first rebuild.
 */
#include "controls/CSearchableTreePropertySheet.h"

#include "controls/DialogTemplateCaptions.h"

#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"

#include <algorithm>
#include <cwctype>
#include <string>

namespace {

constexpr int kMinimumEditHeight = 24;  // pixels at 96 dpi
constexpr int kEditPadding = 8;         // pixels at 96 dpi, added to the font's line height
constexpr int kEditGap = 4;             // pixels at 96 dpi between the edit and the tree

// Tokenize skips empty tokens and sets at to -1 when none is left, so an empty text gives no
// words.
std::vector<CString> WordsOf(const CString& text) {
    std::vector<CString> words;
    int at = 0;
    for (CString word = text.Tokenize(L" ", at); at >= 0; word = text.Tokenize(L" ", at))
        words.push_back(word);
    return words;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSearchableTreePropertySheet, CTreePropertySheet)
    ON_EN_CHANGE(CSearchableTreePropertySheet::kSearchEditId, OnSearchTextChanged)
END_MESSAGE_MAP()

CSearchableTreePropertySheet::CSearchableTreePropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CTreePropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CSearchableTreePropertySheet::~CSearchableTreePropertySheet() = default;

BOOL CSearchableTreePropertySheet::OnInitDialog() {
    const BOOL result = CTreePropertySheet::OnInitDialog();
    if (!m_pageTree.m_hWnd)
        return result;
    // Needs the items already in the tree, and comes before the edit exists, so no search can run
    // on an unfilled node list.
    CollectPageTexts(TVI_ROOT, nullptr);
    CreateSearchEdit();
    return result;
}

void CSearchableTreePropertySheet::CollectPageTexts(HTREEITEM item, PageNode* parent) {
    HTREEITEM child = item == TVI_ROOT ? m_pageTree.GetRootItem() : m_pageTree.GetChildItem(item);
    for (; child; child = m_pageTree.GetNextSiblingItem(child)) {
        auto node = std::make_unique<PageNode>();
        node->page = PageOf(child);
        node->parent = parent;
        node->itemText = m_pageTree.GetItemText(child);
        node->searchText = NormalizeSearchText(node->itemText + L" " + ParseDialogTemplate(node->page));
        // The raw pointer outlives the move: when m_nodes grows, only the unique_ptrs move, so
        // parent and child links stay valid.
        PageNode* added = node.get();
        if (parent)
            parent->children.push_back(added);
        m_nodes.push_back(std::move(node));
        CollectPageTexts(child, added);
    }
}

CString CSearchableTreePropertySheet::ParseDialogTemplate(int page) const {
    UINT id = 0;
    if (CPropertyPage* p = GetPage(page)) {
        const bool inMemory = p->m_lpDialogTemplate || p->m_hDialogTemplate || (p->m_psp.dwFlags & PSP_DLGINDIRECT);
        // Only a numeric template name gives an id; an in-memory or string-named template leaves
        // it 0 and yields no captions.
        if (!inMemory && p->m_lpszTemplateName && IS_INTRESOURCE(p->m_lpszTemplateName))
            id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p->m_lpszTemplateName));
    }
    // Id 0 names no resource.
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    HGLOBAL loaded = resource ? ::LoadResource(module, resource) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes)
        return CString();
    return ReadDialogTemplateCaptions(bytes, ::SizeofResource(module, resource));
}

// afterLetter lets a run of other characters give one space, and none at the start: "&Font size
// (pt): 12" becomes "font size pt " and, trimmed, "font size pt".
CString CSearchableTreePropertySheet::NormalizeSearchText(const CString& text) {
    std::wstring normalised;
    bool afterLetter = false;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        if (c == L'&')
            continue;  // mnemonic markers vanish without splitting a word
        if (std::iswalpha(static_cast<wint_t>(c))) {
            normalised.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))));
            afterLetter = true;
        } else if (afterLetter) {
            normalised.push_back(L' ');
            afterLetter = false;
        }
    }
    while (!normalised.empty() && std::iswspace(static_cast<wint_t>(normalised.back())))
        normalised.pop_back();
    return CString(normalised.c_str());
}

void CSearchableTreePropertySheet::CreateSearchEdit() {
    CRect tree;
    m_pageTree.GetWindowRect(&tree);
    ScreenToClient(&tree);
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    // With a 15 pixel font line at 96 dpi, 8 + 15 = 23 is below the minimum, so the edit is 24
    // high and the tree starts 28 lower.
    const int height = std::max<int>(GraphEx_ScaleByDpi(kMinimumEditHeight),
                                     GraphEx_ScaleByDpi(kEditPadding) + metrics.tmExternalLeading + metrics.tmHeight);
    const CRect edit(tree.left, tree.top, tree.right, tree.top + height);
    tree.top = edit.bottom + GraphEx_ScaleByDpi(kEditGap);
    m_pageTree.MoveWindow(&tree);

    m_searchEdit.CreateEx(WS_EX_CLIENTEDGE | WS_EX_NOPARENTNOTIFY, L"EDIT", nullptr,
                          WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, edit, this, kSearchEditId);
    m_searchEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle()), TRUE);
    CString cue;
    cue.LoadString(IDS_SEARCH_CUE);
    m_searchEdit.SetCueBanner(cue, TRUE);
}

void CSearchableTreePropertySheet::MarkMatches(const CString& normalised) {
    // No words: every item shows, none bold.
    const std::vector<CString> words = WordsOf(normalised);
    for (const auto& node : m_nodes) {
        node->bold = false;
        node->visibleCount = words.empty() ? 1 : 0;
    }
    if (words.empty())
        return;
    for (const auto& node : m_nodes) {
        // Words match anywhere and in any order: "siz fon" finds "font size".
        const bool matches = std::all_of(words.begin(), words.end(),
                                         [&](const CString& word) { return node->searchText.Find(word) >= 0; });
        if (!matches)
            continue;
        node->bold = true;
        if (node->page == -1)
            continue;  // a grouping item shows only on the path to a page
        // Set, not added: nodes are in pre-order, so no descendant has counted itself here yet. A
        // page with one matching subpage ends at 2, a group over two matching pages also at 2.
        node->visibleCount = 1;
        for (PageNode* ancestor = node->parent; ancestor; ancestor = ancestor->parent)
            ++ancestor->visibleCount;
    }
}

void CSearchableTreePropertySheet::InsertVisible(const PageNode& node, HTREEITEM parent) {
    // Dropping the whole subtree loses nothing, because a matching page has raised the count of
    // its ancestors up to the root.
    if (node.visibleCount <= 0)
        return;
    const UINT state = node.bold ? TVIS_BOLD : 0;
    HTREEITEM item = m_pageTree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, node.itemText, 0, 0, state,
                                           TVIS_BOLD, static_cast<LPARAM>(node.page), parent, TVI_LAST);
    if (!item)
        return;
    // Only now does the parent have a child; expanding it before would do nothing.
    if (parent != TVI_ROOT)
        m_pageTree.Expand(parent, TVE_EXPAND);
    // The rebuild lost the selection; the active page gets it back if its item is shown.
    if (node.page >= 0 && node.page == GetActiveIndex())
        m_pageTree.SelectItem(item);
    for (const PageNode* child : node.children)
        InsertVisible(*child, item);
}

void CSearchableTreePropertySheet::OnSearchTextChanged() {
    CString text;
    m_searchEdit.GetWindowText(text);
    MarkMatches(NormalizeSearchText(text));

    // The sheet changes the selection itself: no page is activated.
    const bool was = m_inSelectionChange;
    // Deleting and selecting items can both send selection notices; restoring the old value rather
    // than false keeps an outer change guarded.
    m_inSelectionChange = true;
    m_pageTree.SetRedraw(FALSE);
    m_pageTree.DeleteAllItems();
    for (const auto& node : m_nodes)
        if (!node->parent)
            InsertVisible(*node, TVI_ROOT);
    m_pageTree.SetRedraw(TRUE);
    m_pageTree.Invalidate();
    m_inSelectionChange = was;
}
