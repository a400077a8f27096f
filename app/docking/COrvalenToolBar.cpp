/*
 * Fills a tool bar from a tool-bar resource and a bitmap strip, and paints it in a themed or a
 * classic look. CreateBar must come first, since the buttons and images are sent to the window;
 * SetImages then keeps its arguments in members, so that OnSysColorChange can build everything
 * again without the caller. In the themed look the painting is split: OnNcPaint does the border
 * and gripper, OnEraseBkgnd the background and separator lines, and OnPaint lets the control draw
 * its buttons over them. The handlers ask for the look anew on every message, but the control
 * style and the disabled images depend on it too and have to be refreshed when it changes.
 */
#include "app/docking/COrvalenToolBar.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "app/docking/COrvalenDockContext.h"
#include "app/docking/NonClientArea.h"
#include "foundation/renderer/DisabledBtnFilter.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/gdi/uxtheme.h"
#include "platform/win32/resource.h"
#include "platform/win32/versionhelpers.h"

IMPLEMENT_DYNAMIC(COrvalenToolBar, CToolBar)

BEGIN_MESSAGE_MAP(COrvalenToolBar, CToolBar)
    ON_WM_ERASEBKGND()
    ON_WM_NCPAINT()
    ON_WM_PAINT()
    ON_WM_SYSCOLORCHANGE()
END_MESSAGE_MAP()

namespace {

// CreateBar sets these bits and OnSysColorChange adds or removes the same ones, so both must go on
// using this one constant.
constexpr DWORD kClassicControlStyle = TBSTYLE_FLAT | TBSTYLE_TRANSPARENT;

WORD ReadWord(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// The command ids of a tool-bar resource (0: separator); false when it is
// missing or shorter than its count says.
bool ReadToolBarResource(UINT id, std::vector<UINT>& ids) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_TOOLBAR);
    if (!found)
        return false;
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    const DWORD size = ::SizeofResource(module, found);
    // Version, image width and height, count, then one id per item.
    if (!bytes || size < 8)
        return false;
    // The count is the fourth 16-bit word, at byte 6, and the ids follow from byte 8. With a count
    // of 5 the resource must hold at least 8 + 2 * 5 = 18 bytes, else reading the ids would run
    // past its end.
    const WORD count = ReadWord(bytes + 6);
    if (size < 8u + 2u * count)
        return false;
    ids.resize(count);
    for (WORD i = 0; i < count; ++i)
        ids[i] = ReadWord(bytes + 8 + 2 * i);
    return true;
}

COLORREF ImageBaseColor() {
    return GraphEx_IsThemeActive() ? GraphEx_GetPanelColor() : ::GetSysColor(COLOR_BTNFACE);
}

}  // namespace

bool COrvalenToolBar::CreateBar(CWnd* parentFrame, UINT id) {
    const DWORD controlStyle = GraphEx_IsThemeActive() ? 0 : kClassicControlStyle;
    return CreateEx(parentFrame, controlStyle,
                    WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC,
                    CRect(4, 4, 4, 4), id) != FALSE;
}

bool COrvalenToolBar::SetImages(UINT toolBarId, UINT bitmapId, COLORREF mask) {
    m_toolBarId = toolBarId;
    m_bitmapId = bitmapId;
    m_mask = mask;
    return BuildImageLists();
}

void COrvalenToolBar::EnableDocking(DWORD dockStyle) {
    // The context has to be in place before the base call, because the class library creates its
    // own plain one when it finds none. A second call keeps the existing context.
    if (!m_pDockContext)
        m_pDockContext = new COrvalenDockContext(this, false);
    // The frame becomes the owner, so that the buttons' states and commands
    // stay the frame's once the bar lives in a dock bar.
    CControlBar::EnableDocking(dockStyle);
}

// Buttons come first, then images. A failure in the resource or in SetButtons returns before
// ReleaseImages, so a repeated SetImages that fails there leaves the earlier images alive.
bool COrvalenToolBar::BuildImageLists() {
    std::vector<UINT> ids;
    if (!ReadToolBarResource(m_toolBarId, ids))
        return false;
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return false;
    // Separators take no image from the strip, so only real buttons count. The ids 10, 0, 11, 12
    // make three buttons, and a bitmap 48 pixels wide is then cut into images 16 wide.
    int buttons = 0;
    for (UINT id : ids)
        buttons += id != ID_SEPARATOR ? 1 : 0;
    // Only separators: there is no image to cut the bitmap into.
    if (buttons == 0)
        return false;

    const UINT bitmapId = m_bitmapId ? m_bitmapId : m_toolBarId;
    // The bitmap and image-list members must be empty before they are loaded and created again.
    ReleaseImages();
    CSize image(0, 0);
    // The same bitmap is loaded twice because the filter below changes its copy in place. If
    // either load fails, the image size stays 0 x 0 and no image list is created.
    if (m_normalBitmap.LoadBitmap(bitmapId) && m_disabledBitmap.LoadBitmap(bitmapId)) {
        BITMAP info{};
        m_normalBitmap.GetBitmap(&info);
        image = CSize(info.bmWidth / buttons, info.bmHeight);
        // The disabled look, mask-coloured pixels left as they are.
        CDC memory;
        memory.CreateCompatibleDC(nullptr);
        CBitmap* previous = memory.SelectObject(&m_disabledBitmap);
        CRect whole(0, 0, info.bmWidth, info.bmHeight);
        // The base colour differs between the themed and the classic look, so the disabled images
        // hold only for the look they were built in.
        common::renderer::DisabledBtnFilter filter(m_mask, ImageBaseColor());
        GraphEx_ApplyPixelFilter(&memory, &whole, &filter, RGB(255, 255, 255));
        // The bitmap must be out of the memory context before it is added to an image list below.
        memory.SelectObject(previous);
    }
    // The class library wants buttons at least 7 pixels wider and 6 higher than their image; 16 x
    // 16 images give buttons of 23 x 23.
    SetSizes(CSize(image.cx + 7, image.cy + 7), image);
    if (image.cx > 0 && image.cy > 0) {
        m_normalImages.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 1, 1);
        m_disabledImages.Create(image.cx, image.cy, ILC_COLOR32 | ILC_MASK, 1, 1);
        // Add cuts the whole strip into images of the list's width and makes the mask-coloured
        // pixels transparent.
        m_normalImages.Add(&m_normalBitmap, m_mask);
        m_disabledImages.Add(&m_disabledBitmap, m_mask);
    }
    SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_normalImages.GetSafeHandle()));
    SendMessage(TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(m_disabledImages.GetSafeHandle()));
    return true;
}

// The control only borrows the image lists, so it is told to drop them before they are deleted;
// otherwise it would draw with dead handles. Without a window there is nothing to detach.
void COrvalenToolBar::ReleaseImages() {
    if (m_hWnd) {
        SendMessage(TB_SETIMAGELIST, 0, 0);
        SendMessage(TB_SETDISABLEDIMAGELIST, 0, 0);
    }
    m_normalImages.DeleteImageList();
    m_disabledImages.DeleteImageList();
    m_normalBitmap.DeleteObject();
    m_disabledBitmap.DeleteObject();
}

CSize COrvalenToolBar::CalcDynamicLayout(int nLength, DWORD dwMode) {
    // Returning before CalcLayout keeps this commit from rearranging the buttons of a docked bar.
    if (!IsFloating() && dwMode == (LM_HORZ | LM_MRUWIDTH | LM_COMMIT))
        return CSize(0, 0);
    const bool docked = (dwMode & (LM_HORZDOCK | LM_VERTDOCK)) != 0;
    if (nLength == -1 && docked && !(dwMode & (LM_MRUWIDTH | LM_COMMIT)))
        return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZDOCK) != 0);
    CSize size = CalcLayout(dwMode, nLength);
    // Only the width is raised: a layout of 90 x 30 under a caption that needs 118 becomes 118 x
    // 30.
    if (!docked)
        size.cx = std::max<LONG>(size.cx, FloatingCaptionWidth());
    return size;
}

int COrvalenToolBar::FloatingCaptionWidth() const {
    CString title;
    GetWindowText(title);
    if (title.IsEmpty())
        return 0;
    NONCLIENTMETRICSW metrics{};
    // The size stops short of iPaddedBorderWidth, which came with Windows Vista: older systems
    // refuse the longer structure, while newer ones still accept the shorter.
    metrics.cbSize = offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth);
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0))
        return 0;
    CFont font;
    if (!font.CreateFontIndirect(&metrics.lfSmCaptionFont))
        return 0;
    CClientDC dc(nullptr);
    CFont* old = dc.SelectObject(&font);
    const int text = dc.GetTextExtent(title).cx;
    dc.SelectObject(old);
    // The close button is as wide as the caption is high; the margins round
    // the title take as much again; the frame's dock bar hides a double
    // border of the bar on each side.
    const int button = ::GetSystemMetrics(SM_CYSMCAPTION);
    // With a title of 80 pixels, a caption 17 high and borders of 1, this gives 80 + 34 + 4 = 118.
    return text + 2 * button + 4 * ::GetSystemMetrics(SM_CXBORDER);
}

void COrvalenToolBar::FillThemedBackground(CDC& dc, const CRect& rect) const {
    const COLORREF panel = GraphEx_GetPanelColor();
    if (IsWindows8OrGreater()) {
        dc.FillSolidRect(&rect, panel);
        return;
    }
    CRect upper = rect;
    // The upper band gets a third of the height, rounded down, and the lower one starts exactly
    // where it ends, so no row is left out: a height of 31 splits into 10 and 21.
    upper.bottom = rect.top + rect.Height() / 3;
    CRect lower = rect;
    lower.top = upper.bottom;
    GraphEx_GradientFillRect(&dc, &upper, GraphEx_AdjustColorHLS(panel, 1.2, 1.0),
                             GraphEx_AdjustColorHLS(panel, 1.05, 1.0), false);
    GraphEx_GradientFillRect(&dc, &lower, panel, GraphEx_AdjustColorHLS(panel, 1.1, 1.0), false);
}

// Asks the control by message for its buttons as they stand, without running the delayed layout
// that OnPaint takes care of. An item that cannot be read is skipped.
void COrvalenToolBar::DrawSeparatorLines(CDC& dc) {
    const COLORREF line = GraphEx_AdjustColorHLS(GraphEx_GetPanelColor(), 0.9, 1.0);
    const bool vertical = !(m_dwStyle & CBRS_ORIENT_HORZ);
    const int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    int buttonWidth = 0;  // of the last ordinary button met
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        CRect item;
        if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)) ||
            !SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item)))
            continue;
        // In a vertical bar the separator's line takes its length from the button before it, so
        // the width is remembered on the way.
        if (!(button.fsStyle & TBSTYLE_SEP)) {
            buttonWidth = item.Width();
            continue;
        }
        // A separator with a command id is a reserved place in the bar, not a gap between groups,
        // and gets no line.
        if (button.idCommand != 0)
            continue;
        if (vertical)
            dc.FillSolidRect(item.left, item.bottom - 3, buttonWidth - 1, 1, line);
        else if (!(button.fsState & TBSTATE_WRAP))
            dc.FillSolidRect(item.left + item.Width() / 2, item.top + 2, 1, item.Height() - 4, line);
    }
}

BOOL COrvalenToolBar::OnEraseBkgnd(CDC* pDC) {
    if (!GraphEx_IsThemeActive())
        return CToolBar::OnEraseBkgnd(pDC);
    // The whole window is filled, not just the client area, so that the gradient bands have the
    // same height as in OnNcPaint and meet at the client edge without a step.
    CRect window;
    GetWindowRect(&window);
    ScreenToClient(&window);
    FillThemedBackground(*pDC, window);
    DrawSeparatorLines(*pDC);
    return TRUE;
}

void COrvalenToolBar::OnNcPaint() {
    if (!GraphEx_IsThemeActive()) {
        CToolBar::OnNcPaint();
        return;
    }
    CWindowDC dc(this);
    const auto [rect, client] = ClipToNonClientArea(*this, dc);
    FillThemedBackground(dc, rect);
    const COLORREF panel = GraphEx_GetPanelColor();
    const COLORREF frame = GraphEx_AdjustColorHLS(panel, 0.95, 0.95);
    CBrush frameBrush(frame);
    CRect inner = rect;
    dc.FrameRect(&inner, &frameBrush);
    inner.DeflateRect(1, 1);
    dc.FrameRect(&inner, &frameBrush);
    if (IsFloating())
        return;
    // Rounded inner corners: the corner pixel darker, its neighbours along the edges lighter.
    inner.DeflateRect(1, 1);
    const COLORREF light = GraphEx_AdjustColorHLS(panel, 1.05, 0.95);
    // The right and bottom of a rectangle lie just outside it, hence the - 1: with inner.right at
    // 100 the corner pixel is 99 and its lighter neighbour, one step inwards, 98.
    const POINT corners[] = {{inner.left, inner.top}, {inner.right - 1, inner.top},
                             {inner.left, inner.bottom - 1}, {inner.right - 1, inner.bottom - 1}};
    for (const POINT& corner : corners) {
        const int inX = corner.x == inner.left ? 1 : -1;
        const int inY = corner.y == inner.top ? 1 : -1;
        dc.SetPixel(corner.x, corner.y, frame);
        dc.SetPixel(corner.x + inX, corner.y, light);
        dc.SetPixel(corner.x, corner.y + inY, light);
    }
    if (!GraphEx_IsUxThemeLoaded())
        return;
    if (HTHEME theme = GraphEx_OpenThemeData(m_hWnd, L"REBAR")) {
        SIZE size{};
        GraphEx_GetThemePartSize(theme, dc.m_hDC, RP_GRIPPER, 0, nullptr, TS_TRUE, &size);
        CRect gripper;
        // The gripper is centred in the border strip before the client area, left of it in a
        // horizontal bar and above it in a vertical one. With client.left at 11 and a part 5 wide
        // it spans 3 to 8.
        if (m_dwStyle & CBRS_ORIENT_HORZ) {
            gripper.left = (client.left - size.cx) / 2;
            gripper.right = gripper.left + size.cx;
            gripper.top = client.top + m_cyTopBorder;
            gripper.bottom = client.bottom - m_cyBottomBorder;
        } else {
            gripper.top = (client.top - size.cy) / 2;
            gripper.bottom = gripper.top + size.cy;
            gripper.left = client.left + m_cxLeftBorder;
            gripper.right = client.right - m_cxRightBorder;
        }
        // Inside the two frames: the style may paint a background round its dots.
        CRect inside = rect;
        inside.DeflateRect(2, 2);
        dc.IntersectClipRect(&inside);
        GraphEx_DrawThemeBackground(theme, dc.m_hDC, RP_GRIPPER, 0, &gripper, nullptr);
        GraphEx_CloseThemeData(theme);
    }
}

void COrvalenToolBar::OnPaint() {
    CPaintDC dc(this);
    // A pending layout has to run before the control paints, or the buttons would be drawn in
    // their old places.
    if (m_bDelayedButtonLayout)
        Layout();
    // The paint context is handed to the control because CPaintDC has already begun the painting
    // and taken the update region.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    if (GraphEx_IsThemeActive())
        return;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int i = 0; i < GetCount(); ++i) {
        // Painted after the control, this covers what the flat style drew in the reserved places;
        // separators with id 0 keep their line.
        if ((GetButtonStyle(i) & TBBS_SEPARATOR) && GetItemID(i) != 0) {
            CRect item;
            GetItemRect(i, &item);
            dc.FillSolidRect(&item, face);
        }
    }
}

void COrvalenToolBar::OnSysColorChange() {
    // The images go first, then the style changes, then the images are rebuilt with the new base
    // colour. RecalcLayout comes last, once the buttons have their sizes again.
    ReleaseImages();
    if (GraphEx_IsThemeActive())
        ModifyStyle(kClassicControlStyle, 0);
    else
        ModifyStyle(0, kClassicControlStyle);
    BuildImageLists();
    if (m_hWnd) {
        RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
        if (CFrameWnd* frame = GetDockingFrame())
            frame->RecalcLayout();
    }
}
