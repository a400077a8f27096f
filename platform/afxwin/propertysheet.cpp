// CPropertySheet and CPropertyPage on the dialog manager's property sheets.
#include "platform/afxwin/propertysheet.h"

#include "platform/afxwin/internal/state.h"
#include "platform/afxwin/winthread.h"
#include "platform/mfc/resource_handle.h"
#include "platform/win32/dialog_template.h"

#include <cstring>

using namespace platform::afx;

// CBT hook procedure that HookCreationOf installs on the current thread. A sheet or page window is
// made inside PropertySheetW, so its object cannot create it itself and is named in the thread
// state beforehand for the hook to find.
LRESULT CALLBACK AfxCbtFilterHook(int code, WPARAM wParam, LPARAM lParam);

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

namespace {

// The window about to be made belongs to this object.
void HookCreationOf(CWnd* wnd) {
    ThreadState& state = State();
    // One hook serves the whole thread: once installed, later calls change only the object waiting
    // for a window. If the installation failed, the handle is still null and the next call tries
    // again.
    if (!state.creationHook)
        state.creationHook = ::SetWindowsHookExW(WH_CBT, &AfxCbtFilterHook, nullptr, ::GetCurrentThreadId());
    // There is a single slot, so a new object replaces the one before it. Call this directly
    // before the creation it is meant for.
    state.creating = wnd;
}

// Leaves every message to the dialog manager's default handling; a page's own behaviour lives in
// its CPropertyPage object.
INT_PTR CALLBACK AfxPageDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Attaches a page's object to its window, which the sheet is about to make.
UINT CALLBACK AfxPropPageCallback(HWND, UINT message, PROPSHEETPAGEW* psp) {
    // PSPCB_CREATE comes just before the page's dialog is made, and lParam carries the page's
    // address that Construct and PreProcessPageTemplate stored.
    if (message == PSPCB_CREATE)
        HookCreationOf(reinterpret_cast<CPropertyPage*>(psp->lParam));
    // A zero answer to PSPCB_CREATE would keep the page from being made.
    return 1;
}

// The style Create gives the sheet being made; 0: the template's own.
thread_local DWORD t_sheetStyle = 0;
// Read only while t_sheetStyle is nonzero, so Create need not reset it afterwards.
thread_local DWORD t_sheetExStyle = 0;

// WS_SYSMENU is absent because Create adds it only for a sheet that is not a wizard.
constexpr DWORD kModelessSheetStyle = DS_MODALFRAME | DS_3DLOOK | DS_CONTEXTHELP | DS_SETFONT | WS_POPUP | WS_VISIBLE |
                                      WS_CAPTION;

}  // namespace

int CALLBACK AfxPropSheetCallback(HWND, UINT message, LPARAM lParam) {
    // DoModal sets t_sheetStyle to 0, so a modal sheet leaves here with its template untouched.
    if (message != PSCB_PRECREATE || !t_sheetStyle || !lParam)
        return 0;
    // The style words sit at the same place whatever the face: rewritten in place.
    auto* bytes = reinterpret_cast<BYTE*>(lParam);
    WORD version = 0, signature = 0;
    std::memcpy(&version, bytes, 2);
    std::memcpy(&signature, bytes + 2, 2);
    // An extended template starts with version 1 and signature 0xFFFF, then a 4-byte help id, the
    // extended style at 8 and the style at 12. A plain one starts with the style at 0 and has the
    // extended style at 4.
    const bool extended = version == 1 && signature == 0xFFFF;
    DWORD style = 0;
    std::memcpy(&style, bytes + (extended ? 12 : 0), 4);
    // DS_SETFONT announces font data after the template's header, so a template that has the bit
    // must keep it even if the caller's style lacks it. The other old style bits are dropped.
    style = t_sheetStyle | (style & DS_SETFONT);
    std::memcpy(bytes + (extended ? 12 : 0), &style, 4);
    std::memcpy(bytes + (extended ? 8 : 4), &t_sheetExStyle, 4);
    return 0;
}

// --- CPropertyPage ---------------------------------------------------------------

CPropertyPage::CPropertyPage() { Construct(0, 0); }

// The description is the page's m_psp, so its size is always that structure's.
CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption, DWORD) { Construct(nIDTemplate, nIDCaption); }

CPropertyPage::CPropertyPage(LPCTSTR lpszTemplateName, UINT nIDCaption, DWORD) {
    Construct(0, nIDCaption);
    // Must follow Construct, which sets the template name to null when the id is 0.
    m_lpszTemplateName = lpszTemplateName;  // a name must outlive the page, an id is kept as it is
}

void CPropertyPage::Construct(UINT nIDTemplate, UINT nIDCaption) {
    m_psp.dwSize = sizeof(PROPSHEETPAGEW);
    // PSP_USECALLBACK is what makes the sheet call AfxPropPageCallback; without it the page's
    // window would never be matched to this object.
    m_psp.dwFlags = PSP_USECALLBACK;
    m_psp.pfnDlgProc = &AfxPageDlgProc;
    m_psp.lParam = reinterpret_cast<LPARAM>(this);
    m_psp.pfnCallback = &AfxPropPageCallback;
    m_lpszTemplateName = nIDTemplate ? MAKEINTRESOURCEW(nIDTemplate) : nullptr;
    m_nIDHelp = nIDTemplate;
    if (nIDCaption) {
        m_strCaption.LoadString(nIDCaption);
        m_psp.dwFlags |= PSP_USETITLE;
    }
}

// Works on the caller's copy of m_psp, so the page's own description stays as it was. The title
// pointers lead into this page's strings, which must stay unchanged until the sheet has taken the
// description.
void CPropertyPage::PreProcessPageTemplate(PROPSHEETPAGEW& psp, BOOL) {
    psp.lParam = reinterpret_cast<LPARAM>(this);
    // A template in memory wins over a named one, and the direct pointer wins over the global
    // handle.
    if (m_lpDialogTemplate || m_hDialogTemplate) {
        psp.dwFlags |= PSP_DLGINDIRECT;
        psp.pResource = m_lpDialogTemplate ? m_lpDialogTemplate
                                           : static_cast<LPCDLGTEMPLATE>(::GlobalLock(m_hDialogTemplate));
    } else {
        // pszTemplate and pResource share storage, so the flag has to agree with the one filled
        // in.
        psp.dwFlags &= ~PSP_DLGINDIRECT;
        psp.pszTemplate = m_lpszTemplateName;
        // An instance already set in the page's m_psp is kept, so a page can take its template
        // from another module.
        if (!psp.hInstance)
            psp.hInstance = AfxGetResourceHandle();
    }
    if (!m_strCaption.IsEmpty()) {
        psp.dwFlags |= PSP_USETITLE;
        psp.pszTitle = m_strCaption;
    }
    if (!m_strHeaderTitle.IsEmpty()) {
        psp.dwFlags |= PSP_USEHEADERTITLE;
        psp.pszHeaderTitle = m_strHeaderTitle;
    }
    if (!m_strHeaderSubTitle.IsEmpty()) {
        psp.dwFlags |= PSP_USEHEADERSUBTITLE;
        psp.pszHeaderSubTitle = m_strHeaderSubTitle;
    }
}

void CPropertyPage::SetModified(BOOL bChanged) {
    // Before the page has a window no parent is found, and the call does nothing.
    if (HWND sheet = ::GetParent(m_hWnd))
        ::SendMessageW(sheet, bChanged ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

// The sheet passes the message from page to page until one returns nonzero, and that value comes
// back here; 0 means that no page answered or there is no sheet.
LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam) {
    HWND sheet = ::GetParent(m_hWnd);
    return sheet ? ::SendMessageW(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

// Later activations copy the members to the controls again, so values changed while another page
// was showing become visible.
BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

// Failed validation returns FALSE, which OnNotify turns into the answer that keeps this page
// active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// No UpdateData is needed: the sheet sends PSN_KILLACTIVE to the active page before PSN_APPLY, so
// OnKillActive has already read its controls.
BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }
BOOL CPropertyPage::OnQueryCancel() { return TRUE; }
void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

// Turns the sheet's notifications into virtual calls and their BOOLs into the answers the sheet
// expects. The return value says only that the code was handled; the answer itself travels in
// pResult.
BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    switch (header->code) {
    case PSN_SETACTIVE:
        *pResult = OnSetActive() ? 0 : -1;
        return TRUE;
    // A nonzero answer means "stay", the reverse of OnKillActive's TRUE, hence the negation;
    // PSN_QUERYCANCEL below works the same way.
    case PSN_KILLACTIVE:
        *pResult = !OnKillActive();
        return TRUE;
    // A refusal keeps the sheet open without switching to this page.
    case PSN_APPLY:
        *pResult = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        return TRUE;
    case PSN_RESET:
        OnReset();
        return TRUE;
    case PSN_QUERYCANCEL:
        *pResult = !OnQueryCancel();
        return TRUE;
    default:
        return CDialog::OnNotify(wParam, lParam, pResult);
    }
}

// --- CPropertySheet --------------------------------------------------------------

CPropertySheet::CPropertySheet() { CommonConstruct(nullptr, 0); }

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption.LoadString(nIDCaption);
    CommonConstruct(pParentWnd, iSelectPage);
}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage) {
    m_strCaption = pszCaption;
    CommonConstruct(pParentWnd, iSelectPage);
}

// The caption is not put into m_psh here, since m_strCaption may still change; DoModal and Create
// take its pointer just before the sheet is made.
void CPropertySheet::CommonConstruct(CWnd* pParentWnd, UINT iSelectPage) {
    m_psh.dwSize = sizeof(PROPSHEETHEADERW);
    m_psh.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK;
    m_psh.pfnCallback = &AfxPropSheetCallback;
    m_psh.nStartPage = iSelectPage;
    m_pParentWnd = pParentWnd;
}

void CPropertySheet::HookCreation() { HookCreationOf(this); }

// Starts from an empty list each time, so the same sheet object can be shown again after its pages
// have changed.
void CPropertySheet::BuildPropPageArray() {
    m_descriptions.clear();
    const BOOL wizard = (m_psh.dwFlags & PSH_WIZARD) != 0;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        PROPSHEETPAGEW psp = page->m_psp;
        page->PreProcessPageTemplate(psp, wizard);
        m_descriptions.push_back(psp);
    }
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    // Taken only after the last push_back, because growth may move the array. m_descriptions must
    // then stay unchanged while PropertySheetW reads it.
    m_psh.ppsp = m_descriptions.data();
    m_psh.nPages = static_cast<UINT>(m_descriptions.size());
}

INT_PTR CPropertySheet::DoModal() {
    m_bModeless = FALSE;
    // An earlier Create may have left this flag set.
    m_psh.dwFlags &= ~PSH_MODELESS;
    m_psh.pszCaption = m_strCaption;
    m_psh.hInstance = AfxGetResourceHandle();
    CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd);
    m_psh.hwndParent = owner ? owner->m_hWnd : nullptr;
    BuildPropPageArray();
    t_sheetStyle = 0;
    // Comes last before PropertySheetW, so that no other window made on the way is taken for the
    // sheet.
    HookCreation();
    const INT_PTR result = ::PropertySheetW(&m_psh);
    // Still waiting means no window was made for the sheet; the slot is cleared so that a later,
    // unrelated window is not given to this object. The comparison spares an object that has since
    // taken the slot.
    if (State().creating == this)
        State().creating = nullptr;
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    // Any positive result becomes IDOK, 0 becomes IDCANCEL and any negative one -1.
    return result < 0 ? -1 : result > 0 ? IDOK : IDCANCEL;
}

BOOL CPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    if (dwStyle == static_cast<DWORD>(-1)) {
        dwStyle = kModelessSheetStyle;
        if (!(m_psh.dwFlags & PSH_WIZARD))
            dwStyle |= WS_SYSMENU;
    }
    m_bModeless = TRUE;
    m_psh.dwFlags |= PSH_MODELESS;
    m_psh.pszCaption = m_strCaption;
    m_psh.hInstance = AfxGetResourceHandle();
    m_pParentWnd = pParentWnd;
    m_psh.hwndParent = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    BuildPropPageArray();
    // A dwStyle of 0 reads as "no style given" in AfxPropSheetCallback and leaves the template's
    // styles alone, the extended one included.
    t_sheetStyle = dwStyle;
    // WS_EX_CONTROLPARENT lets Tab navigation go into the pages, which are child windows of the
    // sheet.
    t_sheetExStyle = dwExStyle | WS_EX_CONTROLPARENT;
    HookCreation();
    const auto sheet = reinterpret_cast<HWND>(::PropertySheetW(&m_psh));
    // Reset at once, or the next sheet made on this thread would get this style too.
    t_sheetStyle = 0;
    if (State().creating == this)
        State().creating = nullptr;
    // PropertySheetW can fail with 0 or -1. The last test also requires that the window was really
    // attached to this object.
    return sheet && sheet != reinterpret_cast<HWND>(-1) && m_hWnd == sheet;
}

LRESULT CPropertySheet::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CPropertySheet::OnInitDialog() {
    // The dialog manager's sheet lays itself out and shows its first page.
    const BOOL result = static_cast<BOOL>(Default());
    // ModifyStyle takes the bits to remove, then those to add: stacked tabs add TCS_MULTILINE, a
    // single row removes it.
    if (CTabCtrl* tab = GetTabControl())
        tab->ModifyStyle(m_bStacked ? 0 : TCS_MULTILINE, m_bStacked ? TCS_MULTILINE : 0);
    return result;
}

// Offers keyboard messages for the sheet or its children to the sheet's own dialog navigation.
// TRUE means the message was used up and must not be dispatched again.
BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg) {
    if (!m_hWnd || !(pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd)))
        return FALSE;
    if (pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return FALSE;
    return static_cast<BOOL>(SendMessage(PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(pMsg)));
}

void CPropertySheet::PostNcDestroy() {
    // The tab window belonged to the sheet and went with it, so the wrapper lets go of the stale
    // handle.
    m_tabCtrl.Detach();
    CWnd::PostNcDestroy();
}

// Stores the pointer without taking ownership, so the page must outlive its place in the sheet.
// Before the sheet exists that is all; afterwards the page is also added to the live window.
void CPropertySheet::AddPage(CPropertyPage* pPage) {
    m_pages.Add(pPage);
    if (!m_hWnd)
        return;
    PROPSHEETPAGEW psp = pPage->m_psp;
    pPage->PreProcessPageTemplate(psp, (m_psh.dwFlags & PSH_WIZARD) != 0);
    HPROPSHEETPAGE page = ::CreatePropertySheetPageW(&psp);
    // PSM_ADDPAGE takes over the handle only on success. On failure it is destroyed here, and the
    // page leaves the list again so that list and window keep the same indexes.
    if (!page || !SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page))) {
        if (page)
            ::DestroyPropertySheetPage(page);
        m_pages.RemoveAt(m_pages.GetSize() - 1);
        AfxThrowMemoryException();
    }
}

void CPropertySheet::RemovePage(int nPage) {
    // Also covers removal by pointer, where GetPageIndex gives -1 for a page that is not in the
    // sheet.
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    if (m_hWnd)
        SendMessage(PSM_REMOVEPAGE, static_cast<WPARAM>(nPage), 0);
    m_pages.RemoveAt(nPage);
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

int CPropertySheet::GetPageCount() const { return static_cast<int>(m_pages.GetSize()); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    return nPage >= 0 && nPage < GetPageCount() ? static_cast<CPropertyPage*>(m_pages[nPage]) : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const {
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i) == pPage)
            return i;
    return -1;
}

// Without a window the answer is the page the sheet will start on; with one, the current page's
// window is looked up and converted to its index.
int CPropertySheet::GetActiveIndex() const {
    if (!m_hWnd)
        return static_cast<int>(m_psh.nStartPage);
    auto page = static_cast<WPARAM>(SendMessage(PSM_GETCURRENTPAGEHWND));
    return static_cast<int>(SendMessage(PSM_HWNDTOINDEX, page));
}

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

BOOL CPropertySheet::SetActivePage(int nPage) {
    if (!m_hWnd) {
        m_psh.nStartPage = static_cast<UINT>(nPage);
        return TRUE;
    }
    return static_cast<BOOL>(SendMessage(PSM_SETCURSEL, static_cast<WPARAM>(nPage)));
}

BOOL CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

CTabCtrl* CPropertySheet::GetTabControl() const {
    HWND tab = m_hWnd ? reinterpret_cast<HWND>(SendMessage(PSM_GETTABCONTROL)) : nullptr;
    if (!tab)
        return nullptr;
    // The wrapper is reused until the handle differs, as when the same object has made a new
    // sheet. The caller gets a pointer to a member and must not delete it.
    if (m_tabCtrl.m_hWnd != tab) {
        m_tabCtrl.Detach();
        m_tabCtrl.Attach(tab);
    }
    return &m_tabCtrl;
}

// Only recorded here; OnInitDialog applies it, so a call after that does not change the visible
// tabs.
void CPropertySheet::EnableStackedTabs(BOOL bStacked) { m_bStacked = bStacked; }

void CPropertySheet::SetTitle(LPCTSTR lpszText, UINT nStyle) {
    // Kept even when the window exists, so a later DoModal or Create uses the new title.
    m_strCaption = lpszText;
    if (m_hWnd)
        SendMessage(PSM_SETTITLEW, nStyle, reinterpret_cast<LPARAM>(lpszText));
    else if (nStyle & PSH_PROPTITLE)
        m_psh.dwFlags |= PSH_PROPTITLE;
}

BOOL CPropertySheet::PressButton(int nButton) {
    SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton));
    return TRUE;
}
