// CGuiFontPropertySheet is a property sheet shown in the user's interface
// font: every page's template and the sheet's own frame template are given
// that font before their windows are made.
#pragma once

#include "platform/afxwin/afxwin.h"

#include <memory>
#include <vector>

class CGuiFontPropertySheet : public CPropertySheet {
public:
    explicit CGuiFontPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CGuiFontPropertySheet() override;

    INT_PTR DoModal() override;
    // Modeless, as the class library makes it; dwStyle -1 takes the default
    // style. True when the sheet exists.
    BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0) override;
    BOOL Create(DWORD dwStyle, DWORD dwExStyle = 0) { return Create(m_pParentWnd, dwStyle, dwExStyle); }
    // Added to the open sheet at once, in the interface font; throws
    // CMemoryException when the sheet refuses the page.
    void AddPage(CPropertyPage* pPage);
    void BuildPropPageArray() override;

    // The process-wide list of sheet callbacks, called in the order they
    // were added after the class library's own. Every modal run empties it;
    // modeless sheets only add to it. User-interface thread only.
    static void AddCallback(PFNPROPSHEETCALLBACK callback);
    static int CALLBACK SheetCallback(HWND hwnd, UINT message, LPARAM lParam);
    // On PSCB_PRECREATE gives the sheet's own template the interface font.
    static int CALLBACK GuiFontCallback(HWND hwnd, UINT message, LPARAM lParam);
    // Rewrites a sheet template in place with the font. The sheet passes its
    // template with room for a face of LF_FACESIZE characters behind it; a
    // copy longer than the template plus that room is not written and the
    // template stays as it was. True when written.
    static bool RewriteSheetTemplate(DLGTEMPLATE* sheetTemplate, const LOGFONTW& font, int pixelsPerInch);

protected:
    // Changes the style words of a sheet template about to be made, in place
    // (they sit at the same place whatever the template's length): the
    // style loses remove and gains add, the extended style gains addEx.
    static void ModifySheetTemplateStyle(BYTE* sheetTemplate, DWORD remove, DWORD add, DWORD addEx);

private:
    // Points the description at a locked interface-font copy of its
    // template, kept until the sheet object goes; unchanged when the
    // template cannot be read.
    void UseGuiFontTemplate(PROPSHEETPAGEW& psp);
    void PrepareCreation();

    void ReleasePageTemplates();

    std::vector<std::unique_ptr<CDialogTemplate>> m_pageTemplates;  // each locked while kept
    std::vector<PROPSHEETPAGEW> m_guiDescriptions;  // m_psh.ppsp while the sheet is made
};
