/*
 * Gives a property sheet and its pages the interface font by altering their dialog templates
 * before Windows reads them. DoModal and Create both go through PrepareCreation, which hooks
 * SheetCallback into the sheet header. Page templates are copied, changed and locked as
 * BuildPropPageArray or AddPage prepares the descriptions, while the frame's template is rewritten
 * in place when the callback receives PSCB_PRECREATE. The descriptions hold raw pointers into the
 * locked copies, so the copies must outlast the page windows. The callback list is shared by all
 * sheets rather than kept per object.
 */
#include "controls/CGuiFontPropertySheet.h"

#include "controls/CGuiFontDialog.h"
#include "foundation/renderer/GraphEx.h"

#include <cstring>

namespace {

// What the sheet leaves behind its template for a new font (bytes).
constexpr UINT kSheetFontRoom = LF_FACESIZE * sizeof(char16_t);  // UTF-16 characters

// The frame of a modal sheet.
constexpr DWORD kModalSheetStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                   DS_3DLOOK;

// Set while DoModal runs the sheet.
thread_local bool t_runningModal = false;

std::vector<PFNPROPSHEETCALLBACK>& Callbacks() {
    static std::vector<PFNPROPSHEETCALLBACK> callbacks;
    return callbacks;
}

}  // namespace

CGuiFontPropertySheet::CGuiFontPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CGuiFontPropertySheet::~CGuiFontPropertySheet() {
    // The sheet's windows may still use the copies.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    ReleasePageTemplates();
}

// Undoes the lock taken in UseGuiFontTemplate before clear destroys the template objects and their
// memory. Page descriptions that point at these copies must not be used afterwards.
void CGuiFontPropertySheet::ReleasePageTemplates() {
    for (const auto& copy : m_pageTemplates)
        ::GlobalUnlock(copy->m_hTemplate);
    m_pageTemplates.clear();
}

void CGuiFontPropertySheet::ModifySheetTemplateStyle(BYTE* sheetTemplate, DWORD remove, DWORD add, DWORD addEx) {
    WORD version = 0, signature = 0;
    std::memcpy(&version, sheetTemplate, sizeof(version));
    std::memcpy(&signature, sheetTemplate + 2, sizeof(signature));
    // An extended template starts with version 1 and signature 0xFFFF. In a plain template the
    // same four bytes are the style itself, so both words are tested before the offsets are
    // chosen.
    const bool extended = version == 1 && signature == 0xFFFF;
    BYTE* styleAt = sheetTemplate + (extended ? 12 : 0);  // DLGTEMPLATEEX's style, DLGTEMPLATE's
    BYTE* exStyleAt = sheetTemplate + (extended ? 8 : 4);
    DWORD style = 0, exStyle = 0;
    std::memcpy(&style, styleAt, sizeof(style));
    std::memcpy(&exStyle, exStyleAt, sizeof(exStyle));
    // Bits are removed before others are added, so a bit named in both ends up set.
    style = (style & ~remove) | add;
    exStyle |= addEx;
    std::memcpy(styleAt, &style, sizeof(style));
    std::memcpy(exStyleAt, &exStyle, sizeof(exStyle));
}

void CGuiFontPropertySheet::AddCallback(PFNPROPSHEETCALLBACK callback) { Callbacks().push_back(callback); }

int CALLBACK CGuiFontPropertySheet::SheetCallback(HWND hwnd, UINT message, LPARAM lParam) {
    // An empty list ends the call before the class library's callback is reached as well.
    if (Callbacks().empty())
        return 0;
    // This runs before the modal style is applied, so whatever style it leaves in the template is
    // replaced. Removing ~0 clears every style bit, which leaves exactly kModalSheetStyle; the
    // extended style is unchanged.
    AfxPropSheetCallback(hwnd, message, lParam);
    if (message == PSCB_PRECREATE && lParam && t_runningModal)
        ModifySheetTemplateStyle(reinterpret_cast<BYTE*>(lParam), ~DWORD{0}, kModalSheetStyle, 0);
    // A callback may add to the list: the ones there now are called.
    const std::vector<PFNPROPSHEETCALLBACK> callbacks = Callbacks();
    for (PFNPROPSHEETCALLBACK callback : callbacks)
        callback(hwnd, message, lParam);
    return 0;
}

int CALLBACK CGuiFontPropertySheet::GuiFontCallback(HWND, UINT message, LPARAM lParam) {
    if (message == PSCB_PRECREATE && lParam)
        RewriteSheetTemplate(reinterpret_cast<DLGTEMPLATE*>(lParam), GraphEx_GetUILogFont(), DisplayPixelsPerInch());
    return 0;
}

bool CGuiFontPropertySheet::RewriteSheetTemplate(DLGTEMPLATE* sheetTemplate, const LOGFONTW& font,
                                                 int pixelsPerInch) {
    // The font is applied to a separate copy, since a longer face name makes the template grow. A
    // size of zero or a failure at any step leaves the caller's template untouched.
    const UINT size = CDialogTemplate::GetTemplateSize(sheetTemplate);
    CDialogTemplate copy;
    if (!size || !copy.SetTemplate(sheetTemplate, size) || !ApplyFontToTemplate(copy, font, pixelsPerInch))
        return false;
    // With a face limit of 32 characters the room is 64 bytes: for a 400-byte template a copy of
    // 464 bytes is written and one of 465 is refused.
    if (copy.m_dwTemplateSize > size + kSheetFontRoom)
        return false;
    const void* bytes = ::GlobalLock(copy.m_hTemplate);
    if (!bytes)
        return false;
    std::memcpy(sheetTemplate, bytes, copy.m_dwTemplateSize);
    ::GlobalUnlock(copy.m_hTemplate);
    return true;
}

void CGuiFontPropertySheet::PrepareCreation() {
    // The flag makes Windows use pfnCallback. Both must be set before the base class creates the
    // sheet from m_psh.
    m_psh.dwFlags |= PSH_USECALLBACK;
    m_psh.pfnCallback = &SheetCallback;
    AddCallback(&GuiFontCallback);
}

INT_PTR CGuiFontPropertySheet::DoModal() {
    // GuiFontCallback is appended here, so callbacks the caller added before DoModal run ahead of
    // it.
    PrepareCreation();
    // However the run ends, the list is emptied.
    struct ModalRun {
        ModalRun() { t_runningModal = true; }
        ~ModalRun() {
            t_runningModal = false;
            Callbacks().clear();
        }
    } run;
    return CPropertySheet::DoModal();
}

BOOL CGuiFontPropertySheet::Create(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle) {
    PrepareCreation();
    return CPropertySheet::Create(pParentWnd, dwStyle, dwExStyle);
}

void CGuiFontPropertySheet::UseGuiFontTemplate(PROPSHEETPAGEW& psp) {
    auto copy = std::make_unique<CDialogTemplate>();
    // With PSP_DLGINDIRECT the template is already in memory at pResource; otherwise pszTemplate
    // names a dialog resource to load.
    const BOOL read = (psp.dwFlags & PSP_DLGINDIRECT)
                          ? copy->SetTemplate(psp.pResource, CDialogTemplate::GetTemplateSize(psp.pResource))
                          : copy->Load(psp.pszTemplate);
    if (!read)
        return;
    ApplyGuiFontToTemplate(*copy);
    auto locked = static_cast<LPCDLGTEMPLATE>(::GlobalLock(copy->m_hTemplate));
    if (!locked)
        return;
    // Moving the unique_ptr does not move the template object, so the locked address stays valid
    // when the vector grows.
    m_pageTemplates.push_back(std::move(copy));
    // pResource shares its storage with pszTemplate, so the flag must change together with the
    // pointer.
    psp.dwFlags |= PSP_DLGINDIRECT;
    psp.pResource = locked;
}

void CGuiFontPropertySheet::BuildPropPageArray() {
    CPropertySheet::BuildPropPageArray();
    // Copies of an earlier run are no longer used: its windows are gone.
    ReleasePageTemplates();
    // The font change works on copies of the descriptions the base class has just built, and m_psh
    // is then pointed at the copies.
    m_guiDescriptions.assign(m_psh.ppsp, m_psh.ppsp + m_psh.nPages);
    for (PROPSHEETPAGEW& psp : m_guiDescriptions)
        UseGuiFontTemplate(psp);
    m_psh.ppsp = m_guiDescriptions.data();
}

void CGuiFontPropertySheet::AddPage(CPropertyPage* pPage) {
    // Without a window the page is only recorded; its template gets the font later, in
    // BuildPropPageArray.
    if (!m_hWnd) {
        CPropertySheet::AddPage(pPage);
        return;
    }
    m_pages.Add(pPage);
    // A local copy, so the page's own m_psp keeps its original template.
    PROPSHEETPAGEW psp = pPage->m_psp;
    pPage->PreProcessPageTemplate(psp, (m_psh.dwFlags & PSH_WIZARD) != 0);
    UseGuiFontTemplate(psp);
    if (!pPage->m_strHeaderTitle.IsEmpty())
        psp.dwFlags |= PSP_USEHEADERTITLE;
    if (!pPage->m_strHeaderSubTitle.IsEmpty())
        psp.dwFlags |= PSP_USEHEADERSUBTITLE;
    HPROPSHEETPAGE page = ::CreatePropertySheetPageW(&psp);
    // The page handle belongs to this method until the sheet accepts it, so a refused page is
    // destroyed here. Its entry in m_pages is taken back too, which keeps that list in step with
    // the sheet's tabs.
    if (!page || !SendMessage(PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(page))) {
        if (page)
            ::DestroyPropertySheetPage(page);
        m_pages.RemoveAt(m_pages.GetSize() - 1);
        AfxThrowMemoryException();
    }
    m_guiDescriptions.push_back(psp);
    // push_back may have moved the buffer, so the pointer is taken again.
    m_psh.ppsp = m_guiDescriptions.data();
    ++m_psh.nPages;
}
