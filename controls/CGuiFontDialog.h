// CGuiFontDialog is a dialog shown in the user's interface font instead of
// the font its template names: the template is copied and given that font
// before the dialog is made.
#pragma once

#include "platform/afxwin/afxwin.h"

// The point size a template needs to show a font at pixelsPerInch: the
// character height (a negative height's magnitude; for a positive height,
// the cell height less the font's internal leading, measured on the
// display) times 72 over pixelsPerInch, truncated.
int GuiFontPointSize(const LOGFONTW& font, int pixelsPerInch);
// The display's pixels per inch (LOGPIXELSY); 0 when it cannot be read.
int DisplayPixelsPerInch();
// Gives the template the font at the size GuiFontPointSize finds; false,
// leaving the template as it was, when that cannot be done.
BOOL ApplyFontToTemplate(CDialogTemplate& dialogTemplate, const LOGFONTW& font, int pixelsPerInch);
// The interface font (GraphEx_GetUILogFont) at the display's pixels per inch.
BOOL ApplyGuiFontToTemplate(CDialogTemplate& dialogTemplate);

class CGuiFontDialog : public CDialog {
public:
    explicit CGuiFontDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CGuiFontDialog() override;

    // -1, showing nothing, when the template resource is missing; else the
    // dialog's result.
    INT_PTR DoModal() override;

protected:
    // Makes the interface-font copy of the template on the first call and
    // sets the dialog up to run from it; later calls find it made.
    BOOL PrepareTemplate();

private:
    CDialogTemplate m_guiTemplate;                  // the copy, in movable global memory
    LPCDLGTEMPLATE m_lockedTemplate = nullptr;      // m_guiTemplate locked while the object lives
};
