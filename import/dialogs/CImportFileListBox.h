// CImportFileListBox is the owner-drawn list of the files of an import: each
// row shows a file as two lines beside its state icon, the source path in
// bold and below it the format, the progress bar of a running import, or a
// link to the file's warnings and errors. The one selected unfinished file
// shows a Settings button inside its row; the button never gets a window of
// its own: the list draws it and keeps its states. The list owns its items
// and their filters and tells its parent of selection changes and Settings
// clicks through IImportFileListBoxParent.
#pragma once

#include <cstdint>

#include "controls/COwnerDrawnButton.h"
#include "platform/afxwin/controls.h"

class CImportDllInfo;
class CImportFilter;

// One file of the list, held as its entry's item data.
struct ImportFileItem {
    enum State { kPending = 0, kFinished = 1, kFinishedWithWarnings = 2, kFailed = 3 };

    // Makes the module's filter for the path and takes the format's
    // description from it; the size comes from the file's attributes.
    ImportFileItem(const wchar_t* path, CImportDllInfo* module);
    // Deletes the filter.
    ~ImportFileItem();
    ImportFileItem(const ImportFileItem&) = delete;
    ImportFileItem& operator=(const ImportFileItem&) = delete;

    bool IsFinishedOk() const { return state == kFinished; }
    // The format's description again (empty without a filter), no link.
    void ResetText();

    int state = kPending;
    CString sourcePath;
    CString targetPath;  // the trace written in target modes 1 and 2; empty until a run prepares it
    CString text;        // the format's description, or after a problem the result text
    bool showMessages = false;  // the text is a link to the filter's messages
    CImportDllInfo* module;
    CImportFilter* filter = nullptr;  // owned
    std::int64_t size = 1;            // bytes, at least 1
    int percent = -1;                 // 0..100 while the import runs; -1 shows the text
};

// The length of a regular file from its attributes; 1 for an empty, missing
// or other file (a FIFO or a device), which is never opened.
std::int64_t ImportFileSize(const wchar_t* path);

class IImportFileListBoxParent {
public:
    virtual ~IImportFileListBoxParent() = default;
    // The selection changed.
    virtual void OnFileListChanged() = 0;
    // The Settings button was clicked for the selected file; what the
    // settings answered (0: none opened, 2: cancelled).
    virtual int ShowItemSettings() = 0;
};

class CImportFileListBox : public CListBox {
public:
    CImportFileListBox();
    ~CImportFileListBox() override;

    void SetButtonSize(int width, int height);
    void SetListParent(IImportFileListBoxParent* parent) { m_parent = parent; }

    // Appends the file, selects it and scrolls it into view.
    ImportFileItem* AddItem(const wchar_t* path, CImportDllInfo* module);
    // Frees the item with its filter and deletes the entry.
    void DeleteItem(int index);
    using CListBox::DeleteItem;
    ImportFileItem* GetItem(int index) const;
    // Scrolls the least that shows the whole row.
    void EnsureVisible(int index);
    // Repaints the row without erasing.
    void InvalidateItem(int index);

    void PositionSettingsButton();
    void HideSettingsButton();
    void ClickSettingsButton();
    // Whether the point (list coordinates) is on a row's message link, and which.
    bool HitTestMessageLink(CPoint point, int& index);

    // The Settings button's state, as the list keeps it; its rectangle in
    // the coordinates of the unscrolled list.
    bool IsSettingsButtonVisible() const { return m_button.visible; }
    bool IsSettingsButtonEnabled() const { return !m_button.disabled; }
    bool IsSettingsButtonHot() const { return m_button.hot; }
    bool IsSettingsButtonPushed() const { return m_button.pushed; }
    CRect GetSettingsButtonRect() const { return m_button.rect; }

    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // Two lines of the list's font (the interface font before the list has a
    // window) and a margin: 2 x text height + 2 x external leading + 5.
    void MeasureItem(LPMEASUREITEMSTRUCT measureItem) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void PreSubclassWindow() override {}

    afx_msg void OnSelChange();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    DECLARE_MESSAGE_MAP()

private:
    // The Settings button: drawn by the list into the selected row.
    class SettingsButton : public COwnerDrawnButton {
    public:
        // Paints into the row's context at the offset, with these states.
        void Paint(CDC* dc, CWnd* themeWindow, CPoint offset);

        CString caption;
        bool visible = false;
        bool pressed = false;  // the mouse is captured on it
        bool pushed = false;   // the pushed look
        bool hot = false;
        bool disabled = false;
        CRect rect;  // in the coordinates of the unscrolled list
    };

    // The button's rectangle in the list's client coordinates.
    CRect ButtonOnScreen() const;
    void RepaintButton();
    int RowHeight() const;
    void FreeItems();

    SettingsButton m_button;
    IImportFileListBoxParent* m_parent = nullptr;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    bool m_selecting = false;
    int m_widestSelection = 0;
};
