/*
 * Paints a stack of collapsible sections and handles the mouse on them. A paint fetches the cursor
 * values afresh, lends them to each section while it draws, and records the title rectangles that
 * later clicks are tested against. A right click only stores its point and asks for a repaint;
 * that paint lets the sections find the value under the point, fill the shared copy text and so
 * decide whether the copy menu opens.
 */
#include "toolboxes/measure/CMeasureToolBox.h"

#include <algorithm>

#include "foundation/gui/ClipboardText.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/dialogs/dialogs.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/measure/MeasureSections.h"

BEGIN_MESSAGE_MAP(CMeasureToolBox, CAutoCloseToolBox)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_RBUTTONDOWN()
    ON_COMMAND(ID_MEASURE_COPY, OnCopy)
END_MESSAGE_MAP()

namespace {

constexpr int kTitleLeft = 12;      // the title's left, after the glyph
constexpr int kSectionSpacing = 3;  // pixels between sections
// The body's insets inside its sunken border.
constexpr int kBodyLeft = 5;
// ClientSizeShowing and PaintSections must use the same insets, or the computed size no longer
// fits what is painted.
constexpr int kBodyTop = 3;
constexpr int kBodyRight = 8;
constexpr int kBodyBottom = 2;

// A line of the sections and their titles: the interface font's height + 1.
int LineHeight(const TEXTMETRICW& metrics) { return metrics.tmHeight + 1; }

}  // namespace

CMeasureToolBox::CMeasureToolBox() {
    m_minHorzSize = CSize(180, 160);
    m_minVertSize = CSize(180, 140);
    m_minFloatSize = CSize(180, 140);
    // The order here is the order from top to bottom, and also the order in which
    // ClientSizeShowing counts sections. Each section gets the address of the one m_copyText, so a
    // hit in any of them reaches OnCopy.
    m_sections.push_back(std::make_unique<CTimeMeasureSection>(&m_copyText));
    m_sections.push_back(std::make_unique<CRecordMeasureSection>(&m_copyText));
    m_sections.push_back(std::make_unique<CValueMeasureSection>(&m_copyText));
}

// The sections write their collapsed states as they go.
CMeasureToolBox::~CMeasureToolBox() = default;

COrvalenDoc* CMeasureToolBox::GetMeasuredDocument() { return GetActiveOrvalenDoc(); }

bool CMeasureToolBox::GetDrawMeasureValues() const { return CValueMeasureSection::GetDrawMeasureValues(); }

void CMeasureToolBox::ShowNear(int x, int y) {
    PlaceHiddenFrameNear(x, y);
    ::ShowToolBox(m_pDockSite, kMeasureToolBox, true);
}

// --- Messages -------------------------------------------------------------------

int CMeasureToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CAutoCloseToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    // The controls become children of this window, so this has to follow the base's successful
    // creation.
    for (auto& section : m_sections)
        section->CreateControls(this, GraphEx_GetUIFont());
    return 0;
}

void CMeasureToolBox::OnSize(UINT nType, int cx, int cy) {
    CAutoCloseToolBox::OnSize(nType, cx, cy);
    Invalidate();
}

// PaintSections fills the whole client area in an off-screen bitmap, so erasing beforehand would
// only add flicker.
BOOL CMeasureToolBox::OnEraseBkgnd(CDC*) { return TRUE; }

bool CMeasureToolBox::ToggleSectionAt(CPoint point) {
    for (auto& section : m_sections) {
        if (!section->HitTitle(point))
            continue;
        if (section->IsCollapsed())
            section->Expand();
        else
            section->Collapse();
        Invalidate();
        return true;
    }
    return false;
}

void CMeasureToolBox::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!ToggleSectionAt(point))
        CAutoCloseToolBox::OnLButtonDown(nFlags, point);
}

void CMeasureToolBox::OnLButtonDblClk(UINT nFlags, CPoint point) {
    // Windows sends a double-click message in place of the second press, so a quick second click
    // on a title must toggle here as well.
    if (!ToggleSectionAt(point))
        CAutoCloseToolBox::OnLButtonDblClk(nFlags, point);
}

void CMeasureToolBox::OnRButtonDown(UINT nFlags, CPoint point) {
    m_rightClick = point;
    Invalidate();
    CAutoCloseToolBox::OnRButtonDown(nFlags, point);
}

void CMeasureToolBox::OnCopy() { CopyToClipboard(CString(m_copyText.c_str())); }

BOOL CMeasureToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    for (auto& section : m_sections)
        if (section->OnCommand(wParam, lParam))
            return TRUE;
    if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        // Escape: back to the document.
        FocusDocument();
        return TRUE;
    }
    return CAutoCloseToolBox::OnCommand(wParam, lParam);
}

BOOL CMeasureToolBox::PreTranslateMessage(MSG* pMsg) {
    // GetKeyState is negative while a key is down, so Escape with Ctrl held is left to the base.
    // For plain Escape, IsDialogMessage produces the IDCANCEL command that OnCommand turns into a
    // return to the document.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && ::GetKeyState(VK_CONTROL) >= 0 &&
        ::IsDialogMessageW(m_hWnd, pMsg))
        return TRUE;
    return CAutoCloseToolBox::PreTranslateMessage(pMsg);
}

void CMeasureToolBox::OnPaint() {
    {
        // The inner block ends the paint before the menu opens, because TrackPopupMenu runs a
        // message loop of its own.
        CPaintDC paint(this);
        CRect client;
        GetClientRect(&client);
        CDC memory;
        memory.CreateCompatibleDC(&paint);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&paint, std::max(1, client.Width()), std::max(1, client.Height()));
        CBitmap* oldBitmap = memory.SelectObject(&bitmap);
        PaintSections(memory, client);
        paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back before the destructors run.
        memory.SelectObject(oldBitmap);
    }
    // The copy text is non-empty here only if the stored point hit a value during the paint just
    // done.
    if (m_rightClick && !m_copyText.empty()) {
        CMenu menu;
        if (menu.LoadMenu(IDR_MEASURE_POPUP)) {
            if (CMenu* popup = menu.GetSubMenu(0)) {
                CPoint screen = *m_rightClick;
                ClientToScreen(&screen);
                popup->TrackPopupMenu(TPM_LEFTBUTTON, screen.x, screen.y, this);
            }
        }
        // Removes the highlight: the point is reset below before the resulting paint message is
        // handled.
        Invalidate();
    }
    // A point that hit nothing is dropped too, so a later paint cannot open the menu for it.
    m_rightClick.reset();
}

// Adds up the first sections as if expanded, whatever their current state; a count above the
// number of sections is capped. With h = 14 and two one-line bodies, each section takes 14 + 3 +
// 14 + 2 = 33 pixels, and with the spacing of 3 the height is 69.
CSize CMeasureToolBox::ClientSizeShowing(std::size_t sections) const {
    CDC display;
    // An information context is enough, since text is only measured here and nothing is drawn.
    display.CreateIC(L"DISPLAY", nullptr, nullptr, nullptr);
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int h = LineHeight(metrics);
    CSize size(0, 0);
    for (std::size_t i = 0; i < std::min(sections, m_sections.size()); ++i) {
        if (i > 0)
            size.cy += kSectionSpacing;
        size.cy += h + kBodyTop + m_sections[i]->BodyHeight(h) + kBodyBottom;
        const int body = m_sections[i]->BodyWidth(display, GraphEx_GetUIFont(), GraphEx_GetBoldFont());
        size.cx = std::max<LONG>(size.cx, kBodyLeft + body + kBodyRight);
    }
    return size;
}

CSize CMeasureToolBox::ContentSize(UINT dockBarId) const {
    const CSize least = CAutoCloseToolBox::ContentSize(dockBarId);
    const CSize content = WindowSizeFor(ClientSizeShowing(kSectionsShownByDefault), dockBarId);
    return CSize(std::max(least.cx, content.cx), std::max(least.cy, content.cy));
}

void CMeasureToolBox::PaintSections(CDC& dc, const CRect& client) {
    // Must precede the drawing: the text is refilled only when a value is hit in this pass, and a
    // leftover would be taken for a hit.
    m_copyText.clear();
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CFont* font = GraphEx_GetUIFont();
    CFont* bold = GraphEx_GetBoldFont();
    CFont* oldFont = dc.SelectObject(font);
    TEXTMETRICW metrics{};
    dc.GetTextMetrics(&metrics);
    const int h = LineHeight(metrics);
    const measure::CursorValues values = measure::GetCursorValues(GetMeasuredDocument());

    CRect rect = client;
    for (auto& section : m_sections) {
        section->SetCursorValues(&values);
        dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
        dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
        const bool collapsed = section->IsCollapsed();
        GraphEx_DrawBitmapResource(&dc, collapsed ? IDB_SECTION_COLLAPSED : IDB_SECTION_EXPANDED, 0,
                                   rect.top + h / 2 - 6, SRCCOPY);
        dc.SelectObject(bold);
        const std::wstring title = section->GetTitle();
        CRect titleRect(kTitleLeft, rect.top, rect.right, rect.top + h);
        // The first call only shrinks titleRect to the text; the second draws inside it.
        dc.DrawText(title.c_str(), static_cast<int>(title.size()), &titleRect, DT_CALCRECT | DT_SINGLELINE);
        dc.DrawText(title.c_str(), static_cast<int>(title.size()), &titleRect, DT_SINGLELINE);
        // Widens the click area to the left edge so that the glyph toggles the section too. The
        // space to the right of the title text stays outside it.
        titleRect.left = 0;
        section->SetTitleRect(titleRect);
        dc.SelectObject(font);
        rect.top += h;
        int next = rect.top;
        if (collapsed) {
            // Child controls are windows of their own and would stay visible over the sections
            // that move up.
            section->HideControls();
        } else {
            CRect body(rect.left + kBodyLeft, rect.top + kBodyTop, rect.right - kBodyRight,
                       rect.bottom - kBodyBottom);
            // Draw sets body.bottom, from which the border and the next section's position follow.
            // With h = 14 and a title at 0, a one-line body spans 17 to 31, the border ends at 33
            // and the next title starts at 36.
            section->Draw(&dc, body, h, font, bold, m_rightClick);
            dc.SelectObject(font);
            CRect border(body.left - kBodyLeft, body.top - kBodyTop, body.right + kBodyRight,
                         body.bottom + kBodyBottom);
            GraphEx_DrawSunkenBorder(&dc, &border);
            next = border.bottom;
        }
        // The values live on this function's stack, so no section may keep the pointer after its
        // turn.
        section->SetCursorValues(nullptr);
        rect.top = next + kSectionSpacing;
    }
    dc.SelectObject(oldFont);
}
