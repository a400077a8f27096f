// CDialogTemplate: a dialog template copied into global memory, rewritten
// with another font in the form it came in.
#include "platform/afxwin/dialog.h"

#include "platform/mfc/resource_handle.h"
#include "platform/win32/dialog_template.h"

#include <cstring>
#include <limits>

namespace {

// A template reached through a bare pointer is read as far as it goes; one
// longer than this is not one the resource compiler writes.
constexpr std::size_t kLongestTemplate = 1 << 20;

// Returns a movable block that the caller must free, or null when the allocation fails. The handle
// is not an address, so the bytes can be reached only between lock and unlock.
HGLOBAL CopyToGlobal(const void* bytes, std::size_t size) {
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    std::memcpy(::GlobalLock(memory), bytes, size);
    ::GlobalUnlock(memory);
    return memory;
}

// Parses into *parsed while the block is locked and unlocks it on success and failure alike. A
// null handle gives false, which is how SetFont and the member GetFont refuse an object that holds
// no template.
bool ReadGlobal(HGLOBAL memory, DWORD size, platform::DialogTemplate* parsed) {
    const void* bytes = memory ? ::GlobalLock(memory) : nullptr;
    const bool read = bytes && platform::ReadDialogTemplate(bytes, size, parsed);
    if (bytes)
        ::GlobalUnlock(memory);
    return read;
}

}  // namespace

CDialogTemplate::CDialogTemplate(const DLGTEMPLATE* pTemplate) {
    if (pTemplate)
        SetTemplate(pTemplate, GetTemplateSize(pTemplate));
}

// Works from a copy: hGlobal is neither kept nor freed, so it stays the caller's. The size passed
// on is that of the whole block, which GlobalAlloc may have made larger than the template in it.
CDialogTemplate::CDialogTemplate(HGLOBAL hGlobal) {
    if (!hGlobal)
        return;
    const void* bytes = ::GlobalLock(hGlobal);
    if (bytes)
        SetTemplate(static_cast<const DLGTEMPLATE*>(bytes), static_cast<UINT>(::GlobalSize(hGlobal)));
    ::GlobalUnlock(hGlobal);
}

CDialogTemplate::~CDialogTemplate() {
    if (m_hTemplate)
        ::GlobalFree(m_hTemplate);
}

// A bare pointer carries no length, so the template is parsed and written out again, and the
// length of that output is the answer.
UINT CDialogTemplate::GetTemplateSize(const DLGTEMPLATE* pTemplate) {
    platform::DialogTemplate parsed;
    if (!pTemplate || !platform::ReadDialogTemplate(pTemplate, kLongestTemplate, &parsed))
        return 0;
    return static_cast<UINT>(platform::WriteDialogTemplate(parsed).size());
}

BOOL CDialogTemplate::SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb) {
    platform::DialogTemplate parsed;
    if (!pTemplate || !platform::ReadDialogTemplate(pTemplate, cb, &parsed))
        return FALSE;
    // The copy is made before the old block is freed, so a template that is refused or cannot be
    // copied leaves the object as it was.
    HGLOBAL copy = CopyToGlobal(pTemplate, cb);
    if (!copy)
        return FALSE;
    if (m_hTemplate)
        ::GlobalFree(m_hTemplate);
    m_hTemplate = copy;
    m_dwTemplateSize = cb;
    m_bSystemFont = !parsed.hasFont;
    return TRUE;
}

BOOL CDialogTemplate::Load(LPCTSTR lpDialogTemplateID) {
    HINSTANCE instance = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(instance, lpDialogTemplateID, RT_DIALOG);
    if (!found)
        return FALSE;
    // Resource memory belongs to the module and needs no unlock or free; SetTemplate takes its own
    // copy.
    const void* bytes = ::LockResource(::LoadResource(instance, found));
    return bytes && SetTemplate(static_cast<const DLGTEMPLATE*>(bytes), ::SizeofResource(instance, found));
}

BOOL CDialogTemplate::SetFont(LPCTSTR lpFaceName, WORD nFontSize) {
    platform::DialogTemplate parsed;
    if (!lpFaceName || !ReadGlobal(m_hTemplate, m_dwTemplateSize, &parsed))
        return FALSE;
    // Only these three fields change; the rest is written back as it was read.
    parsed.hasFont = true;
    parsed.typeface = lpFaceName;
    parsed.pointSize = nFontSize;
    std::vector<BYTE> bytes = platform::WriteDialogTemplate(parsed);
    // The new name can alter the length: going from "MS Shell Dlg" to "Tahoma" drops six UTF-16
    // characters, 12 bytes before any alignment. Hence a new block and a new m_dwTemplateSize.
    HGLOBAL copy = CopyToGlobal(bytes.data(), bytes.size());
    if (!copy)
        return FALSE;
    ::GlobalFree(m_hTemplate);
    m_hTemplate = copy;
    m_dwTemplateSize = static_cast<DWORD>(bytes.size());
    m_bSystemFont = FALSE;
    return TRUE;
}

BOOL CDialogTemplate::GetFont(CString& strFaceName, WORD& nFontSize) const {
    platform::DialogTemplate parsed;
    // On FALSE, neither output argument has been touched.
    if (!ReadGlobal(m_hTemplate, m_dwTemplateSize, &parsed) || !parsed.hasFont)
        return FALSE;
    strFaceName = parsed.typeface.c_str();
    nFontSize = parsed.pointSize;
    return TRUE;
}

BOOL CDialogTemplate::GetFont(const DLGTEMPLATE* pTemplate, CString& strFaceName, WORD& nFontSize) {
    platform::DialogTemplate parsed;
    if (!pTemplate || !platform::ReadDialogTemplate(pTemplate, kLongestTemplate, &parsed) || !parsed.hasFont)
        return FALSE;
    strFaceName = parsed.typeface.c_str();
    nFontSize = parsed.pointSize;
    return TRUE;
}

HGLOBAL CDialogTemplate::Detach() {
    HGLOBAL memory = m_hTemplate;
    // With the handle cleared, the destructor no longer frees the block.
    m_hTemplate = nullptr;
    m_dwTemplateSize = 0;
    return memory;
}
