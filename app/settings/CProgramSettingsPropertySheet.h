// CProgramSettingsPropertySheet is the modal "Program Options" sheet: its
// pages edit the live settings groups of app::ProgramSettings, and four image
// buttons beside OK reset the current page, reset all pages, import and
// export a settings file (".ovsettings"). Each button works on the live
// container and restores it from a snapshot afterwards, so the pages show the
// results as unapplied edits. User-interface thread only.
#pragma once

#include "controls/CImageButton.h"
#include "controls/CSearchableTreePropertySheet.h"
#include "foundation/NewFile.h"

class CProgramSettingsPropertySheet : public CSearchableTreePropertySheet {
public:
    static constexpr UINT kResetPageId = 30585;
    static constexpr UINT kResetAllId = 30586;
    static constexpr UINT kImportId = 30587;
    static constexpr UINT kExportId = 30588;

    // page: the index of the page shown first (the first page when the sheet
    // has no such page).
    CProgramSettingsPropertySheet(CWnd* pParentWnd, int page);
    ~CProgramSettingsPropertySheet() override;

    // Adds the pages (local to the run), runs the sheet and removes them.
    INT_PTR DoModal() override;
    BOOL OnInitDialog() override;
    int BuildPageTree() override;

    // Reloads every page with a settings group from its group and marks it
    // modified; the active page stays.
    void ReloadPages();

protected:
    afx_msg void OnResetPage();
    afx_msg void OnResetAll();
    afx_msg void OnImport();
    afx_msg void OnExport();
    // Every message the sheet's modal loop (or PreTranslateMessage) hands it
    // reaches the tool tips first, then the tree sheet's handling.
    afx_msg LRESULT OnIsDialogMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void CreateButtons();
    // Reads the file into the live container; false when it cannot be
    // opened or read.
    bool ImportFile(const CString& path);
    // Writes the settings where opening the file for writing would, once
    // they are complete (ReplaceWhenWritten): what was done, or why not.
    ReplaceOutcome ExportFile(const CString& path);
    void ShowError(const CString& text);

    CImageList m_images;
    CImageButton m_buttons[4];  // reset page, reset all, import, export
    CToolTipCtrl m_toolTips;
};
