/*
 * Runs a dialog from a copy of its template that carries the interface font. DoModal first calls
 * PrepareTemplate, which loads the copy, sets the font, locks the memory and switches the base
 * class from the resource name to the locked pointer. The free functions turn a font's pixel
 * height into the point size a template stores.
 */
#include "controls/CGuiFontDialog.h"

#include "foundation/renderer/GraphEx.h"

namespace {

// Dialog-initialisation data (list and combo box strings) of a template.
const LPCWSTR kDialogInitType = MAKEINTRESOURCEW(240);

constexpr int kPointsPerInch = 72;

// The cell height less the internal leading, in pixels, of the font on an
// information context of the display; 0 when it cannot be measured.
int CharacterHeightOnDisplay(const LOGFONTW& font) {
    HDC display = ::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return 0;
    HFONT handle = ::CreateFontIndirectW(&font);
    HGDIOBJ previous = ::SelectObject(display, handle);
    TEXTMETRICW metrics{};
    const bool measured = ::GetTextMetricsW(display, &metrics) != FALSE;
    ::SelectObject(display, previous);
    ::DeleteObject(handle);
    ::DeleteDC(display);
    // A cell height of 16 with internal leading of 3 gives 13. Height 0 gives zero or less, which
    // ApplyFontToTemplate refuses.
    return measured ? font.lfHeight - metrics.tmInternalLeading : 0;
}

}  // namespace

int DisplayPixelsPerInch() {
    HDC display = ::CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return 0;
    const int pixelsPerInch = ::GetDeviceCaps(display, LOGPIXELSY);
    ::DeleteDC(display);
    return pixelsPerInch;
}

int GuiFontPointSize(const LOGFONTW& font, int pixelsPerInch) {
    if (pixelsPerInch <= 0)
        return 0;
    const int height = font.lfHeight < 0 ? -font.lfHeight : CharacterHeightOnDisplay(font);
    // At 96 pixels per inch, height -12 gives 12 * 72 / 96 = 9 points; -13 gives 9.75, cut to 9.
    return height * kPointsPerInch / pixelsPerInch;
}

BOOL ApplyFontToTemplate(CDialogTemplate& dialogTemplate, const LOGFONTW& font, int pixelsPerInch) {
    const int points = GuiFontPointSize(font, pixelsPerInch);
    // The template stores the size in a WORD, so the range is checked before the cast could wrap
    // it.
    if (font.lfFaceName[0] == L'\0' || points <= 0 || points > 0xFFFF)
        return FALSE;
    return dialogTemplate.SetFont(font.lfFaceName, static_cast<WORD>(points));
}

BOOL ApplyGuiFontToTemplate(CDialogTemplate& dialogTemplate) {
    return ApplyFontToTemplate(dialogTemplate, GraphEx_GetUILogFont(), DisplayPixelsPerInch());
}

CGuiFontDialog::CGuiFontDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}

CGuiFontDialog::~CGuiFontDialog() {
    // Runs before m_guiTemplate is destroyed, while its memory handle is still valid.
    if (m_lockedTemplate)
        ::GlobalUnlock(m_guiTemplate.m_hTemplate);
}

BOOL CGuiFontDialog::PrepareTemplate() {
    // After the first call the template name is null, so a repeated DoModal must stop here rather
    // than load again.
    if (m_lockedTemplate)
        return TRUE;
    const LPCTSTR name = m_lpszTemplateName;
    if (!name || !m_guiTemplate.Load(name))
        return FALSE;
    // The result is not needed: if the font cannot be set, the dialog runs with the template's
    // own.
    ApplyGuiFontToTemplate(m_guiTemplate);

    // The resource compiler may have written no initialisation data.
    void* dialogInit = nullptr;
    HINSTANCE module = AfxGetResourceHandle();
    // A dialog run from memory does not look this data up by name, so it is handed over below;
    // otherwise list and combo box strings from the resource would be missing.
    if (HRSRC found = ::FindResourceW(module, name, kDialogInitType))
        dialogInit = ::LockResource(::LoadResource(module, found));

    // Locked only after the font is set, because that can resize the template's memory.
    m_lockedTemplate = static_cast<LPCDLGTEMPLATE>(::GlobalLock(m_guiTemplate.m_hTemplate));
    if (!m_lockedTemplate)
        return FALSE;
    // CDialog::DoModal loads by name whenever one is set, which would bypass the copy.
    m_lpszTemplateName = nullptr;
    return InitModalIndirect(m_lockedTemplate, m_pParentWnd, dialogInit);
}

INT_PTR CGuiFontDialog::DoModal() {
    if (!PrepareTemplate())
        return -1;
    return CDialog::DoModal();
}
