/*
 * Keeps the files to import as owner-drawn rows and paints a Settings button into the list itself
 * instead of using a child window. Each row's item data owns an ImportFileItem, which in turn owns
 * its filter; the items are deleted row by row or when the window is destroyed. The button's
 * rectangle is held in content coordinates, as if the list were not scrolled, and is converted for
 * painting and hit tests. Selection changes, resizing and redraws place the button again through
 * PositionSettingsButton, and the mouse handlers serve the message link and the button before the
 * list sees a press. The parent is told about changed selections and button clicks.
 */
#include "import/dialogs/CImportFileListBox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "foundation/LoggedCall.h"
#include "foundation/StringTable.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CImportErrorDlg.h"
#include "import/dialogs/ImportListDrawing.h"
#include "platform/gdi/sysicons.h"
#include "platform/gdi/uxtheme.h"
#include "resources/resource.h"
#include "services/import/ImportManager.h"
#include "platform/win32/utf8.h"

namespace {

constexpr int kTextLeft = 30;   // the text area's left inset
constexpr int kTextRight = 16;  // ... and its right inset, besides the button
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr int kCtrlA = 1;  // the characters of Ctrl+A and Ctrl+I
constexpr int kCtrlI = 9;

UINT IconOf(int state) {
    switch (state) {
    case ImportFileItem::kFinished:
        return IDI_IMPORT_FINISHED;
    case ImportFileItem::kFinishedWithWarnings:
        return IDI_IMPORT_WARNING;
    case ImportFileItem::kFailed:
        return IDI_IMPORT_ERROR;
    default:
        return 0;
    }
}

// The progress bar of a running import: the theme's bar and fill, else a
// sunken edge with a flat fill.
void DrawProgress(CDC& dc, CWnd& window, CRect bar, int percent) {
    // Multiplying before dividing keeps the precision: 25 percent of a 200-pixel bar is 50. At 100
    // percent this is 200, wider than the 198 pixels inside the edge, hence the limit where the
    // flat fill is drawn.
    const int filled = bar.Width() * std::clamp(percent, 0, 100) / 100;
    if (HTHEME theme = ::OpenThemeData(window.GetSafeHwnd(), L"PROGRESS")) {
        ::DrawThemeBackground(theme, dc.GetSafeHdc(), PP_BAR, 0, &bar, nullptr);
        CRect fill = bar;
        fill.DeflateRect(1, 1);
        fill.right = fill.left + fill.Width() * std::clamp(percent, 0, 100) / 100;
        if (!fill.IsRectEmpty())
            ::DrawThemeBackground(theme, dc.GetSafeHdc(), PP_CHUNK, 0, &fill, nullptr);
        ::CloseThemeData(theme);
        return;
    }
    GraphEx_DrawSunkenBorder(&dc, &bar);
    CRect inside = bar;
    inside.DeflateRect(1, 1);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&inside, face);
    dc.FillSolidRect(inside.left, inside.top, std::min(filled, inside.Width()), inside.Height(),
                     GraphEx_BlendColor(::GetSysColor(COLOR_HIGHLIGHT), face, 1));
}

}  // namespace

// --- ImportFileItem ---------------------------------------------------------------------

std::int64_t ImportFileSize(const wchar_t* path) {
    // Only the attributes: opening a FIFO or a device would block.
    std::error_code error;
    const std::filesystem::path file(platform::WideToNative(path ? path : L""));
    if (!std::filesystem::is_regular_file(file, error) || error)
        return 1;
    const std::uintmax_t length = std::filesystem::file_size(file, error);
    if (error || length == 0)
        return 1;
    // The unsigned length is capped before the cast; a larger value would turn negative.
    return static_cast<std::int64_t>(std::min<std::uintmax_t>(length, INT64_MAX));
}

// An exception from the module's CreateFilter is logged and leaves the filter null. The item still
// exists then, so users of filter must check it, as the code below does.
ImportFileItem::ImportFileItem(const wchar_t* path, CImportDllInfo* importModule)
    : sourcePath(path ? path : L""), module(importModule) {
    if (module != nullptr)
        filter = CallLoggingFailures(CAT_IMPORT, L"ImportFileItem", L"creating the filter",
                                     [&] { return module->CreateFilter(sourcePath); },
                                     static_cast<CImportFilter*>(nullptr));
    text = FormatDescription(filter);
    size = ImportFileSize(sourcePath);
}

ImportFileItem::~ImportFileItem() { delete filter; }

// Puts the filter's description back in the second line and turns off the message link, which
// undoes what a run has shown there.
void ImportFileItem::ResetText() {
    text = FormatDescription(filter);
    showMessages = false;
}

// --- The Settings button ---------------------------------------------------------------

void CImportFileListBox::SettingsButton::Paint(CDC* dc, CWnd* themeWindow, CPoint offset) {
    m_caption = caption;
    m_itemRect = rect;
    m_pressed = pushed;
    m_hot = hot;
    m_disabled = disabled;
    m_focused = false;
    DrawButton(dc, themeWindow, offset);
}

// --- CImportFileListBox -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CImportFileListBox, CListBox)
    ON_CONTROL_REFLECT(LBN_SELCHANGE, OnSelChange)
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_MOUSELEAVE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CImportFileListBox::CImportFileListBox() { m_button.caption = LoadText(IDS_IMPORT_SETTINGS_BUTTON); }

CImportFileListBox::~CImportFileListBox() = default;

// The width matters even while no button shows: every row keeps that much space free at its right,
// both in drawing and in the link's hit test.
void CImportFileListBox::SetButtonSize(int width, int height) {
    m_buttonWidth = width;
    m_buttonHeight = height;
}

// The new row is selected in addition to those already selected and scrolled into view. The
// returned pointer stays owned by the list; null means that the row could not be added.
ImportFileItem* CImportFileListBox::AddItem(const wchar_t* path, CImportDllInfo* module) {
    // Until the row holds the pointer, the unique_ptr owns the item, so a failed AddString deletes
    // it together with its filter.
    auto item = std::make_unique<ImportFileItem>(path, module);
    const int index = AddString(L"");
    if (index < 0)
        return nullptr;
    SetItemDataPtr(index, item.get());
    SetSel(index, TRUE);
    EnsureVisible(index);
    return item.release();
}

void CImportFileListBox::DeleteItem(int index) {
    delete GetItem(index);
    // Cleared before the row goes, so that a redraw in between finds null, which DrawItem skips,
    // and not a deleted item.
    SetItemDataPtr(index, nullptr);
    DeleteString(static_cast<UINT>(index));
}

// The range check is needed because the control answers a bad index with LB_ERR, which would come
// back as a pointer of -1. Callers may therefore pass -1 for "no row" and get null.
ImportFileItem* CImportFileListBox::GetItem(int index) const {
    if (index < 0 || index >= GetCount())
        return nullptr;
    return static_cast<ImportFileItem*>(GetItemDataPtr(index));
}

// The height of row 0 stands for all rows. The lower limit of 1 covers the -1 of a failed query,
// since EnsureVisible divides by the result.
int CImportFileListBox::RowHeight() const { return std::max(1, GetItemHeight(0)); }

// Scrolls no further than needed. With 5 whole rows visible and row 2 on top, asking for row 9
// makes 9 - 5 + 1 = 5 the top row, so rows 5 to 9 show.
void CImportFileListBox::EnsureVisible(int index) {
    if (GetCount() == 0)
        return;
    CRect client;
    GetClientRect(&client);
    const int rows = client.Height() / RowHeight();
    const int top = GetTopIndex();
    if (index < top)
        SetTopIndex(index);
    else if (index >= top + rows)
        SetTopIndex(index - rows + 1);
}

void CImportFileListBox::InvalidateItem(int index) {
    CRect row;
    if (GetItemRect(index, &row) != LB_ERR)
        InvalidateRect(&row, FALSE);
}

// With rows 40 high and row 3 on top, a button stored at 209 appears at 209 - 120 = 89. Scrolling
// thus needs no change to the stored rectangle.
CRect CImportFileListBox::ButtonOnScreen() const {
    CRect rect = m_button.rect;
    rect.OffsetRect(0, -GetTopIndex() * RowHeight());
    return rect;
}

void CImportFileListBox::RepaintButton() {
    const CRect rect = ButtonOnScreen();
    InvalidateRect(&rect, FALSE);
}

// Shows the button on the first selected row if that row is pending and selected alone, else hides
// it. The span between caret and anchor counts as well: caret 5 and anchor 2 make 4 rows, whatever
// the selected count says.
void CImportFileListBox::PositionSettingsButton() {
    const int selected = GetSelCount();
    const int n = std::max(selected, std::abs(GetCaretIndex() - GetAnchorIndex()) + 1);
    // While the mouse selects, the widest span so far is remembered. A drag that grew to three
    // rows and shrank back to one keeps the button hidden instead of making it flicker.
    if (m_selecting)
        m_widestSelection = std::max(m_widestSelection, n);
    int first = -1;
    if (selected > 0)
        GetSelItems(1, &first);
    const ImportFileItem* item = GetItem(first);
    if (item != nullptr && item->state == ImportFileItem::kPending && n <= 1 && m_widestSelection <= 1) {
        CRect row;
        GetItemRect(first, &row);
        // Adds the scrolled-off height, the reverse of ButtonOnScreen.
        row.OffsetRect(0, GetTopIndex() * RowHeight());
        CRect& button = m_button.rect;
        button.top = row.top + (row.Height() - m_buttonHeight) / 2;
        button.bottom = button.top + m_buttonHeight;
        // The right margin equals the top margin: a button 21 high in a row 39 high sits 9 below
        // the row's top and 9 from its right edge.
        button.right = row.right - (button.top - row.top);
        button.left = button.right - m_buttonWidth;
        m_button.visible = true;
        // HasSettings runs module code; an exception there is logged and counts as having no
        // settings, which disables the button.
        m_button.disabled = !(item->filter != nullptr &&
                              CallLoggingFailures(CAT_IMPORT, L"CImportFileListBox", L"HasSettings",
                                                  [&] { return item->filter->HasSettings(); }, false));
        Invalidate();
    } else if (m_button.visible) {
        m_button.visible = false;
        Invalidate();
    }
}

void CImportFileListBox::HideSettingsButton() {
    m_button.visible = false;
    if (GetSafeHwnd())
        Invalidate();
}

void CImportFileListBox::ClickSettingsButton() {
    if (m_button.visible && !m_button.disabled && m_parent != nullptr)
        m_parent->ShowItemSettings();
}

// Works out anew where DrawItem put the second line of the row, so a change to the layout there
// has to be matched here. index is set only on success.
bool CImportFileListBox::HitTestMessageLink(CPoint point, int& index) {
    BOOL outside = TRUE;
    // The control names the nearest row even for a point below the last one, so the rectangle test
    // at the end still has to decide.
    const int row = static_cast<int>(ItemFromPoint(point, outside));
    const ImportFileItem* item = outside ? nullptr : GetItem(row);
    if (item == nullptr || !item->showMessages)
        return false;
    CRect rect;
    GetItemRect(row, &rect);
    LOGFONTW font{};
    ImportListFont(*this)->GetLogFont(&font);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(ImportListFont(*this));
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    // A font of the default height (0) has no height of its own: its text height stands in.
    const int fontHeight = font.lfHeight != 0 ? std::abs(font.lfHeight) : metrics.tmHeight;
    // The width depends on the underlined font the link is drawn in; the metrics above had to be
    // taken with the list's font first.
    dc.SelectObject(GraphEx_GetUnderlineFont());
    CString text = item->text;
    const int left = rect.left + kTextLeft;
    const int width = FitTextToDCWidth(text, &dc, rect.right - kTextRight - m_buttonWidth - left, false, false);
    dc.SelectObject(old);
    // A font height of 12 gives a strip from 18 to 30 pixels below the row's top.
    const CRect link(left, rect.top + fontHeight + 6, left + width, rect.top + 2 * fontHeight + 6);
    if (!link.PtInRect(point))
        return false;
    index = row;
    return true;
}

void CImportFileListBox::MeasureItem(LPMEASUREITEMSTRUCT measureItem) {
    measureItem->itemHeight = ImportRowHeight(*this, 5);
}

void CImportFileListBox::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // Selecting a row by code, as AddItem does, sends no LBN_SELCHANGE; the redraw it causes
    // places the button instead.
    if (drawItem->itemAction & ODA_SELECT)
        PositionSettingsButton();
    const auto* item = reinterpret_cast<const ImportFileItem*>(drawItem->itemData);
    const CRect bounds(drawItem->rcItem);
    if (item == nullptr || static_cast<int>(drawItem->itemID) < 0 || bounds.IsRectEmpty())
        return;
    CFont* listFont = ImportListFont(*this);
    ImportRowBuffer buffer(*CDC::FromHandle(drawItem->hDC), bounds, listFont);
    CDC& memory = buffer.Dc();
    const CRect row = buffer.Row();
    DrawImportRowBackground(memory, row, (drawItem->itemState & ODS_SELECTED) != 0,
                            (drawItem->itemState & ODS_FOCUS) != 0);

    // The button, where it meets this row (the memory bitmap's origin is the row's).
    if (m_button.visible) {
        CRect button = ButtonOnScreen();
        if (CRect().IntersectRect(&button, &bounds))
            m_button.Paint(&memory, this, CPoint(0, -GetTopIndex() * RowHeight() - bounds.top));
    }

    if (const UINT icon = IconOf(item->state))
        DrawImportRowIcon(memory, row, icon);

    TEXTMETRICW metrics{};
    memory.GetTextMetrics(&metrics);
    const int left = row.left + kTextLeft;
    const int right = row.right - kTextRight - m_buttonWidth;
    // Centres what the eye sees, from below the first line's internal leading to the second line's
    // baseline. With a row of 39, text height 17, descent and internal leading 3 each and no
    // external leading, (39 + 3 + 3 - 34) / 2 - 3 = 2, so the lines start at 2 and 19.
    const int firstTop = row.top +
                         (row.Height() + metrics.tmDescent + metrics.tmInternalLeading - 2 * metrics.tmHeight -
                          metrics.tmExternalLeading) / 2 -
                         metrics.tmInternalLeading;
    memory.SetBkMode(TRANSPARENT);
    CString path = item->sourcePath;
    // The bold font must be selected before the path is fitted, as the fitting measures with the
    // font in the DC.
    memory.SelectObject(GraphEx_GetBoldFont());
    FitTextToDCWidth(path, &memory, right - left, true, false);
    CRect first(left, firstTop, right, firstTop + metrics.tmHeight);
    memory.DrawText(path, &first, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);

    const int secondTop = firstTop + metrics.tmHeight + metrics.tmExternalLeading;
    // A negative percent means that no progress is shown and the text has the line; from 0 on the
    // bar takes its place.
    if (item->percent < 0) {
        memory.SelectObject(item->showMessages ? GraphEx_GetUnderlineFont() : listFont);
        if (item->showMessages)
            memory.SetTextColor(kLinkColor);
        CString text = item->text;
        FitTextToDCWidth(text, &memory, right - left, false, false);
        CRect second(left, secondTop, right, secondTop + metrics.tmHeight);
        memory.DrawText(text, &second, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    } else {
        DrawProgress(memory, *this, CRect(left, secondTop + 2, right, secondTop + metrics.tmHeight - 2),
                     item->percent);
    }
    buffer.Present();
}

BOOL CImportFileListBox::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_CHAR && pMsg->hwnd == m_hWnd && (::GetKeyState(VK_CONTROL) & 0x8000) &&
        !(GetStyle() & LBS_NOREDRAW)) {
        // Holds back painting while many rows change. As no row is drawn meanwhile and selecting
        // by code sends no notification, the button and the parent are brought up to date by hand
        // below.
        SetRedraw(FALSE);
        if (pMsg->wParam == kCtrlA) {
            SelItemRange(TRUE, 0, GetCount() - 1);
        } else if (pMsg->wParam == kCtrlI) {
            for (int i = 0; i < GetCount(); ++i)
                SetSel(i, !GetSel(i));
        }
        PositionSettingsButton();
        if (m_parent != nullptr)
            m_parent->OnFileListChanged();
        SetRedraw(TRUE);
        Invalidate();
    }
    return CListBox::PreTranslateMessage(pMsg);
}

void CImportFileListBox::OnSelChange() {
    PositionSettingsButton();
    if (m_parent != nullptr)
        m_parent->OnFileListChanged();
}

BOOL CImportFileListBox::OnEraseBkgnd(CDC* pDC) { return EraseBelowLastRow(*this, pDC); }

void CImportFileListBox::OnLButtonDown(UINT nFlags, CPoint point) {
    int linkRow = -1;
    if (HitTestMessageLink(point, linkRow)) {
        // The list does not see the press: the selection stays.
        ImportFileItem* item = GetItem(linkRow);
        if (item->filter != nullptr) {
            // The dialog reads the messages in place, so the item and its filter must live until
            // DoModal returns.
            CImportErrorDlg dialog(GetParent(), &item->filter->GetMessages(), item->text);
            dialog.DoModal();
        }
        return;
    }
    if (m_button.visible && !m_button.disabled && ButtonOnScreen().PtInRect(point)) {
        m_button.pressed = true;
        m_button.pushed = true;
        RepaintButton();
        // With the capture, the release arrives here even when the pointer has left the list, so
        // pressed cannot stay set after it.
        SetCapture();
        return;
    }
    // Set before the base class handles the press, so that selection changes during that call
    // already count towards the widest span.
    m_selecting = true;
    CListBox::OnLButtonDown(nFlags, point);
    // A press on the one selected row changes no selection, yet after a
    // selection shrunk to that row it now stands alone.
    PositionSettingsButton();
}

void CImportFileListBox::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_button.pressed) {
        // The pressed state and the capture are given up before the click is passed on, because
        // the parent may open a window in answer. Only a release over the button counts as a
        // click.
        m_button.pressed = false;
        m_button.pushed = false;
        RepaintButton();
        ::ReleaseCapture();
        if (ButtonOnScreen().PtInRect(point))
            ClickSettingsButton();
        return;
    }
    // Reset before the base class sees the release, so that a selection change it reports is
    // judged by the final selection and no longer by the widest one.
    m_selecting = false;
    m_widestSelection = 0;
    CListBox::OnLButtonUp(nFlags, point);
}

void CImportFileListBox::OnMouseMove(UINT nFlags, CPoint point) {
    const bool inside = ButtonOnScreen().PtInRect(point);
    if (m_button.pressed) {
        // While pressed, the button follows the pointer: it pops up when the pointer leaves it and
        // goes down again on return.
        if (m_button.pushed != inside) {
            m_button.pushed = inside;
            RepaintButton();
        }
        return;
    }
    if (m_button.visible && !m_button.disabled && inside) {
        if (!m_button.hot) {
            m_button.hot = true;
            RepaintButton();
            // A leave request serves for one WM_MOUSELEAVE only, so it is made anew each time the
            // button turns hot.
            TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            ::TrackMouseEvent(&track);
        }
        return;
    }
    if (m_button.hot) {
        m_button.hot = false;
        RepaintButton();
    }
    CListBox::OnMouseMove(nFlags, point);
}

void CImportFileListBox::OnMouseLeave() {
    m_button.hot = false;
    RepaintButton();
    CListBox::OnMouseLeave();
}

void CImportFileListBox::OnSize(UINT nType, int cx, int cy) {
    CListBox::OnSize(nType, cx, cy);
    // The button hangs on the right edge of its row, which moves with the width.
    PositionSettingsButton();
    Invalidate();
}

// The items must go while the window still exists, since only the control's rows hold their
// pointers; the destructor would come too late.
void CImportFileListBox::OnDestroy() {
    FreeItems();
    CListBox::OnDestroy();
}

BOOL CImportFileListBox::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (pWnd == this) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        int row = -1;
        if (HitTestMessageLink(point, row)) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
    }
    return CListBox::OnSetCursor(pWnd, nHitTest, message);
}

// The rows stay, but with null data, so drawing or hit-testing them afterwards finds no item.
void CImportFileListBox::FreeItems() {
    for (int i = 0; i < GetCount(); ++i) {
        delete GetItem(i);
        SetItemDataPtr(i, nullptr);
    }
}
