/*
 * Shows an import's messages as owner-drawn rows that read straight from the caller's message
 * list. OnInitDialog adds one empty string per message and hangs the address of the message on the
 * row as item data; DrawItem casts it back and lays out the text, so nothing is copied and that
 * list must stay unchanged while the dialog is open. Row height is settled earlier, while the
 * control is being created, from the font alone.
 */
#include "import/dialogs/CImportErrorDlg.h"

#include <algorithm>

#include "import/dialogs/ImportListDrawing.h"
#include "resources/resource.h"

namespace {

// The text area inside a row: left, top, right and bottom insets.
constexpr int kTextLeft = 30;
constexpr int kTextTop = 3;
constexpr int kTextRight = 4;
constexpr int kTextBottom = 4;
constexpr UINT kTextFormat = DT_WORDBREAK | DT_NOPREFIX;

}  // namespace

BEGIN_MESSAGE_MAP(CImportMessageListBox, CListBox)
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

void CImportMessageListBox::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    measureItem->itemHeight = ImportRowHeight(*this, 8);
}

void CImportMessageListBox::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // The system sends item -1 to have the focus drawn in an empty list; there is no entry behind
    // it.
    if (static_cast<int>(drawItem->itemID) < 0)
        return;
    const auto* entry = reinterpret_cast<const ImportMessageEntry*>(drawItem->itemData);
    const CRect bounds(drawItem->rcItem);
    if (bounds.IsRectEmpty())
        return;
    ImportRowBuffer buffer(*CDC::FromHandle(drawItem->hDC), bounds, ImportListFont(*this));
    CDC& memory = buffer.Dc();
    const CRect row = buffer.Row();

    DrawImportRowBackground(memory, row, (drawItem->itemState & ODS_SELECTED) != 0,
                            (drawItem->itemState & ODS_FOCUS) != 0);
    if (entry != nullptr) {
        DrawImportRowIcon(memory, row, entry->second.first ? IDI_IMPORT_ERROR : IDI_IMPORT_WARNING);
        CRect area(row.left + kTextLeft, row.top + kTextTop, row.right - kTextRight, row.bottom - kTextBottom);
        const CString& text = entry->second.second;
        // DT_CALCRECT overwrites the rectangle it is given, so the measuring works on a copy. The
        // width of the area is the wrapping width, and only the resulting height is used.
        CRect measured = area;
        memory.DrawText(text, &measured, kTextFormat | DT_CALCRECT);
        // A text of up to two lines is centred; a longer one starts at the
        // top and is cut after the last whole line that fits, so that no
        // part of the next line shows.
        if (measured.Height() <= area.Height()) {
            // With 16-pixel lines and no external leading the row is 40 high and the area 40 - 3 -
            // 4 = 33. One line moves down by (33 - 16) / 2 = 8, two lines by 0.
            area.top += (area.Height() - measured.Height()) / 2;
        } else {
            TEXTMETRICW metrics{};
            memory.GetTextMetrics(&metrics);
            const int lineHeight = std::max<int>(1, metrics.tmHeight);
            // Three 16-pixel lines measure 48 and exceed the 33 available: 33 / 16 = 2 whole
            // lines, so the area ends 32 below its top. At least one line is kept even when the
            // area is lower than a line.
            area.bottom = area.top + std::max(1, area.Height() / lineHeight) * lineHeight;
        }
        memory.IntersectClipRect(&area);
        memory.SetBkMode(TRANSPARENT);
        memory.DrawText(text, &area, kTextFormat);
    }
    buffer.Present();
}

void CImportMessageListBox::OnSize(UINT nType, int cx, int cy) {
    CListBox::OnSize(nType, cx, cy);
    // The wrapped texts are laid out for the new width.
    Invalidate();
}

BOOL CImportMessageListBox::OnEraseBkgnd(CDC* pDC) { return EraseBelowLastRow(*this, pDC); }

BEGIN_MESSAGE_MAP(CImportErrorDlg, CResizableDialog)
    ON_BN_CLICKED(IDCLOSE, OnCloseButton)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CImportErrorDlg::CImportErrorDlg(CWnd* parent, const ImportMessageList* messages, const CString& headline)
    : CResizableDialog(IDD_IMPORT_MESSAGES, parent), m_messages(messages), m_headline(headline) {}

void CImportErrorDlg::DoDataExchange(CDataExchange* pDX) {
    CResizableDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IMPORT_MESSAGE_LIST, m_list);
    DDX_Text(pDX, IDC_IMPORT_MESSAGE_HEADLINE, m_headline);
}

BOOL CImportErrorDlg::OnInitDialog() {
    // The base class runs the data exchange, which attaches m_list to its control; the anchors and
    // rows below need that done first.
    CResizableDialog::OnInitDialog();
    SetAnchor(GetDlgItem(IDC_IMPORT_MESSAGE_HEADLINE), kStretch | (kKeep << 4));
    SetAnchor(&m_list, kStretch | (kStretch << 4));
    SetAnchor(GetDlgItem(IDCLOSE), kMove | (kMove << 4));
    if (m_messages != nullptr) {
        for (const ImportMessageEntry& entry : *m_messages) {
            const int row = m_list.AddString(L"");
            // The pointer loses its const only because item data is untyped; DrawItem reads it as
            // const again.
            m_list.SetItemDataPtr(row, const_cast<ImportMessageEntry*>(&entry));
        }
    }
    return TRUE;
}

void CImportErrorDlg::OnCloseButton() { EndDialog(IDCLOSE); }

void CImportErrorDlg::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    // The list asks while it is made, before it is attached to m_list.
    if (nIDCtl == IDC_IMPORT_MESSAGE_LIST)
        m_list.MeasureItem(lpMeasureItemStruct);
    else
        CResizableDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}
