/*
 * Runs the tool box that holds the flag list and, above it, the buttons that group, filter, show
 * and hide flags. OnCreate makes the images, the list and the buttons in that order, and OnSize
 * gives them their places. The list reports through OnNotify, buttons and menus through OnCommand;
 * changes to flags from either side reach the other tool boxes and the views through
 * NotifyFlagsChanged. m_filterBits holds the chosen kinds, while the checked filter button decides
 * whether they apply. One kind menu serves three buttons, and m_menuMode remembers which use it
 * was opened for. UpdateList, SelectFlag and UpdateButtons do nothing until the list has a window.
 */
#include "toolboxes/flags/CFlagToolBox.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/FlagGroup.h"
#include "document/FlagList.h"
#include "foundation/ImageKeyColor.h"
#include "foundation/NameHelpers.h"
#include "foundation/StringTable.h"
#include "foundation/gui/MenuBitmap.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"
#include "toolboxes/ButtonToolTips.h"
#include "toolboxes/DisabledButtonImages.h"
#include "views/COrvalenView.h"

BEGIN_MESSAGE_MAP(CFlagToolBox, CToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

namespace {

constexpr int kButtonImageSize = 16;
// Must match the bitmap's images, as the disabled copies are made for this many; the indexes below
// run from 0 to 5.
constexpr int kButtonImageCount = 6;
// Images of the button bitmap.
constexpr int kImageGroup = 0;
constexpr int kImageUngroup = 1;
constexpr int kImageShow = 2;
constexpr int kImageHide = 3;
constexpr int kImageArrow = 4;
constexpr int kImageFilter = 5;
// The kinds' pop-up: the second of the flag list's menu.
constexpr int kKindMenu = 1;

// A kind command of the kind menus: the flags it stands for and its filter bit.
struct KindCommand {
    UINT command;
    doc::FlagKind kind;
    // Cursors and ordinary flags share FlagKind::Flag, so the kind alone cannot tell them apart.
    bool cursors;
    // The bit of m_filterBits that OnKindCommand flips and the filter menu shows as a check mark.
    std::uint8_t filterBit;
    int icon;  // in the flag list's icons
};
constexpr KindCommand kKindCommands[] = {
    {ID_FLAG_KIND_CURSORS, doc::FlagKind::Flag, true, CFlagListCtrl::kFilterCursors, CFlagListCtrl::kIconCursor},
    {ID_FLAG_KIND_FLAGS, doc::FlagKind::Flag, false, CFlagListCtrl::kFilterFlags, CFlagListCtrl::kIconFlag},
    {ID_FLAG_KIND_CHAINS, doc::FlagKind::TimeMeasurement, false, CFlagListCtrl::kFilterChains,
     CFlagListCtrl::kIconTimeMeasurement},
    {ID_FLAG_KIND_SIGNAL_DIMENSIONINGS, doc::FlagKind::BinaryMeasurement, false,
     CFlagListCtrl::kFilterSignalMeasures, CFlagListCtrl::kIconBinaryMeasurement},
    {ID_FLAG_KIND_SHADES, doc::FlagKind::Shading, false, CFlagListCtrl::kFilterShades, CFlagListCtrl::kIconShading},
};

// Null for a command that is no kind command. OnCommand tests for this before it calls
// OnKindCommand, which uses the result without a test of its own.
const KindCommand* FindKindCommand(UINT command) {
    for (const KindCommand& k : kKindCommands)
        if (k.command == command)
            return &k;
    return nullptr;
}

// The buttons: image, caption (field 0 of the string, or none), tooltip and style.
struct ButtonSpec {
    UINT id;
    int image;
    UINT captionString;  // 0: no caption
    UINT tipString;
    int tipField;  // -1: the whole string
    // Flat buttons have no tab stop and get the disabled images; the others are push buttons that
    // Tab can reach.
    bool flat;
};
// Each id from kGroupButtonId to kHideMenuButtonId needs its row here: MakeButtons creates the
// buttons from this table, and OnSize, UpdateButtons and OnCommand address them by id.
constexpr ButtonSpec kButtonSpecs[] = {
    {CFlagToolBox::kGroupButtonId, kImageGroup, IDS_FLAGS_BOX_GROUP, IDS_FLAGS_BOX_GROUP, 1, false},
    {CFlagToolBox::kUngroupButtonId, kImageUngroup, IDS_FLAGS_BOX_UNGROUP, IDS_FLAGS_BOX_UNGROUP, 1, false},
    {CFlagToolBox::kFilterButtonId, kImageFilter, 0, IDS_FLAGS_BOX_FILTER, -1, true},
    {CFlagToolBox::kFilterMenuButtonId, kImageArrow, 0, IDS_FLAGS_BOX_FILTER, -1, true},
    {CFlagToolBox::kShowButtonId, kImageShow, 0, IDS_FLAGS_BOX_SHOW, -1, true},
    {CFlagToolBox::kShowMenuButtonId, kImageArrow, 0, IDS_FLAGS_BOX_SHOW, -1, true},
    {CFlagToolBox::kHideButtonId, kImageHide, 0, IDS_FLAGS_BOX_HIDE, -1, true},
    {CFlagToolBox::kHideMenuButtonId, kImageArrow, 0, IDS_FLAGS_BOX_HIDE, -1, true},
};

// A button's tip: the whole text, or one field of it (field >= 0).
CString TipText(UINT id, int field) { return field >= 0 ? LoadStringField(id, field) : LoadText(id); }

// Prefix "Main" and id 5 give "Main-Toolbox5", so each tool box keeps its own section under each
// prefix.
CString StateSection(LPCTSTR prefix, UINT id) {
    CString section;
    section.Format(L"%s-Toolbox%u", prefix, id);
    return section;
}

// The filter is stored in this one section for all prefixes, unlike the sort mode and column
// widths, which go to the section made by StateSection.
constexpr const wchar_t* kSettings = L"Settings";

}  // namespace

CFlagToolBox::CFlagToolBox() {
    m_minHorzSize = CSize(100, 100);
    m_minVertSize = CSize(100, 120);
    m_minFloatSize = CSize(100, 96);
}

CFlagToolBox::~CFlagToolBox() = default;

COrvalenDoc* CFlagToolBox::GetActiveDocument() const { return GetActiveOrvalenDoc(); }

COrvalenView* CFlagToolBox::GetActiveView() const { return GetActiveOrvalenView(); }

// The system's tick count advances in steps of several milliseconds, so calls in a quick burst see
// the same value. UpdateButtons builds on that.
DWORD CFlagToolBox::TickCount() const { return ::GetTickCount(); }

// The button's check mark is the only record of whether the filter is on. The index relies on
// m_buttons being ordered by id from kGroupButtonId.
bool CFlagToolBox::IsFilterOn() const { return m_buttons[kFilterButtonId - kGroupButtonId].IsChecked(); }

// --- Creation and layout ---------------------------------------------------------

bool CFlagToolBox::MakeImageLists() {
    if (!m_buttonImages.Create(IDB_FLAGS_BOX_BUTTONS, kButtonImageSize, 0, kImageKeyColor))
        return false;
    if (!m_kindIcons.Create(IDB_FLAG_LIST_ICONS, CFlagListCtrl::kIconWidth, 0, kImageKeyColor))
        return false;
    return MakeDisabledButtonImages(m_disabledImages, IDB_FLAGS_BOX_BUTTONS, kButtonImageSize, kButtonImageCount,
                                    ILC_COLOR24, kImageKeyColor);
}

// Buttons start with empty rectangles and get their places in OnSize. A false result makes
// OnCreate fail, and with it the window.
bool CFlagToolBox::MakeButtons() {
    for (const ButtonSpec& spec : kButtonSpecs) {
        CImageButton& button = GetButton(spec.id);
        const CString caption = spec.captionString != 0 ? LoadStringField(spec.captionString, 0) : CString();
        const DWORD style = WS_CHILD | WS_VISIBLE | (spec.flat ? BS_FLAT : (WS_TABSTOP | BS_PUSHBUTTON));
        if (!button.Create(caption, style, CRect(0, 0, 0, 0), this, spec.id))
            return false;
        // The button is handed pointers to member image lists, so MakeImageLists has to run first.
        button.SetImage(&m_buttonImages, spec.image, spec.flat ? &m_disabledImages : nullptr);
        if (spec.captionString != 0)
            button.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle()), FALSE);
    }
    // The tooltips come after all the buttons, because a tool can only be added for a window that
    // exists.
    if (!m_toolTips.Create(this))
        return false;
    for (const ButtonSpec& spec : kButtonSpecs)
        if (!m_toolTips.AddTool(&GetButton(spec.id), TipText(spec.tipString, spec.tipField)))
            return false;
    m_toolTips.Activate(TRUE);
    return true;
}

int CFlagToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    if (!MakeImageLists())
        return -1;
    if (!m_list.CreateEx(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                         CRect(0, 0, 0, 0), this, kListId))
        return -1;
    if (!MakeButtons())
        return -1;
    // Starts with an empty list: clearing passes no document, so the active one is not even asked
    // for.
    UpdateList(true);
    return 0;
}

// Captions 13 high give 13 + 8 = 21, raised to 24; captions 20 high give 28. The height is also
// the width of the square image buttons in OnSize.
CFlagToolBox::ButtonRow CFlagToolBox::MeasureButtonRow() const {
    CClientDC dc(nullptr);  // the interface font measures alike on every window
    CFont* old = dc.SelectObject(GraphEx_GetUIFont());
    const CSize group = dc.GetTextExtent(LoadStringField(IDS_FLAGS_BOX_GROUP, 0));
    const CSize ungroup = dc.GetTextExtent(LoadStringField(IDS_FLAGS_BOX_UNGROUP, 0));
    dc.SelectObject(old);
    // As high as the taller caption plus 8, at least 24.
    return {std::max(24, static_cast<int>(std::max(group.cy, ungroup.cy)) + 8), static_cast<int>(group.cx),
            static_cast<int>(ungroup.cx)};
}

CSize CFlagToolBox::ContentSize(UINT dockBarId) const {
    const CSize least = CToolBox::ContentSize(dockBarId);
    if (m_list.GetSafeHwnd() == nullptr)
        return least;
    const ButtonRow row = MeasureButtonRow();
    // The columns as they start, not as the user dragged them: the default
    // size is the same whatever was done to the list.
    int columns = 0;
    // Only the columns up to kColorColumn count towards the default width.
    for (int column = 0; column <= CFlagListCtrl::kColorColumn; ++column)
        columns += m_list.DefaultColumnWidth(column);
    CRect window, client;
    m_list.GetWindowRect(&window);
    m_list.GetClientRect(&client);
    // The list's own frame, measured when it has one; else its client edge.
    // A vertical scroll bar the rows brought lies outside the client area
    // too: it is left out here and counted once, whether shown or not.
    constexpr int kClientEdges = 4;
    const int bar = ::GetSystemMetrics(SM_CXVSCROLL);
    // With a window 304 wide, a client area of 283 and a bar of 17 showing, the frame is 304 - 283
    // - 17 = 4. With the bar hidden the client area is 300 and the result is again 4.
    const int measured = window.Width() - client.Width() - ((m_list.GetStyle() & WS_VSCROLL) ? bar : 0);
    // A list that has not been laid out yet can measure 0 or less, and then the fixed edge width
    // stands in.
    const int frame = measured > 0 ? measured : kClientEdges;
    const int list = columns + frame + bar;
    const int width = std::max(row.UngroupRight() + row.RightButtons(), list);
    const CSize content = WindowSizeFor(CSize(width, 0), dockBarId);
    // Only the width is widened here; the height stays the base class's.
    return CSize(std::max(least.cx, content.cx), least.cy);
}

// The size message can arrive while the base window is still being created, before the list
// exists. The children are moved without repainting and drawn once at the end, which avoids
// flicker.
void CFlagToolBox::OnSize(UINT nType, int cx, int cy) {
    CToolBox::OnSize(nType, cx, cy);
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    ButtonRow row = MeasureButtonRow();
    row.FitInto(cx);
    const int h = row.height;
    const auto place = [&](UINT id, int x, int y, int width) {
        GetButton(id).MoveWindow(x, y, width, h, FALSE);
    };
    // The list takes what is left under the buttons: with cy 200 and h 24 it starts at 30 and is
    // 170 high. A window lower than h + 6 gives it height 0, not a negative one.
    m_list.MoveWindow(0, h + 6, cx, std::max(0, cy - h - 6), FALSE);
    // Left: the filter switch and its arrow, Group, Ungroup.
    place(kFilterButtonId, 0, 2, h);
    place(kFilterMenuButtonId, h, 2, h / 2 - 1);
    place(kGroupButtonId, row.GroupLeft(), 2, row.group + row.padding);
    place(kUngroupButtonId, row.UngroupLeft(), 2, row.ungroup + row.padding);
    // Right: show all and its arrow, hide all and its arrow.
    const int showX = cx - row.RightButtons();
    const int showArrowX = showX + h;
    const int hideX = showArrowX + h / 2 + 5;
    const int hideArrowX = hideX + h;
    place(kShowButtonId, showX, 0, h);
    place(kShowMenuButtonId, showArrowX, 0, h / 2 + 1);
    place(kHideButtonId, hideX, 0, h);
    place(kHideMenuButtonId, hideArrowX, 0, h / 2 + 1);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// --- The list ------------------------------------------------------------------

void CFlagToolBox::UpdateList(bool clear) {
    if (m_list.GetSafeHwnd() == nullptr)
        return;
    // Switched off, the filter passes all bits, while m_filterBits keeps the chosen kinds for the
    // next time it is switched on.
    m_list.SetFilterBits(IsFilterOn() ? m_filterBits : 255);
    COrvalenDoc* document = nullptr;
    // A hidden box gets no document and so an empty list; it needs another UpdateList once it is
    // visible.
    if (!clear && IsWindowVisible())
        document = GetActiveDocument();
    m_list.Refill(document, nullptr);
    UpdateButtons();
    Invalidate();
}

void CFlagToolBox::UpdateDescriptionBox() {
    if (m_list.GetSafeHwnd() != nullptr)
        m_list.UpdateDescriptionEditor();
}

void CFlagToolBox::SetDescriptionEditor(IFlagDescriptionEditor* editor) { m_list.SetDescriptionEditor(editor); }

void CFlagToolBox::SelectFlag(doc::FlagListEntry* entry) {
    if (entry == nullptr || m_list.GetSafeHwnd() == nullptr)
        return;
    // A member of a collapsed group has no row, so the group is expanded and the list refilled
    // before the entry is looked up.
    doc::FlagGroup* group = entry->IsGroup() ? nullptr : entry->GetGroup();
    if (group != nullptr && !group->IsExpanded()) {
        group->Expand();
        m_list.Refill(m_list.GetDocument(), entry);
    }
    if (m_list.FindEntry(entry) < 0) {
        // Not listed (the filter keeps it out): no other row may look like it.
        for (int row = 0; row < m_list.GetItemCount(); ++row)
            m_list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
        return;
    }
    m_list.SelectEntry(entry, true);
}

void CFlagToolBox::NotifyFlagsChanged(bool chainsChanged) {
    ::NotifyToolBoxes(kFlagsToolBox, this, false);
    // No view is named as the sender, so none is left out. Changed chains use hint 0, the default
    // of UpdateAllViews; other changes pass 9.
    if (COrvalenDoc* document = GetActiveDocument())
        document->UpdateAllViews(nullptr, chainsChanged ? 0 : 9, nullptr);
}

// True means the buttons were really updated; false means the list has no window or the work was
// put off. OnTimer depends on this difference.
bool CFlagToolBox::UpdateButtons() {
    if (m_list.GetSafeHwnd() == nullptr)
        return false;
    // Enabling walks the whole flag list: once per tick, a burst collapses
    // into one deferred update.
    const DWORD tick = TickCount();
    // A second call at tick 1000 only starts the timer, and further calls find it running. When it
    // fires at a later tick the buttons are updated once for the whole burst, with the list's
    // final state.
    if (m_buttonTick == tick) {
        if (m_buttonTimer == 0)
            m_buttonTimer = SetTimer(kButtonTimer, kButtonTimerInterval, nullptr);
        return false;
    }
    m_buttonTick = tick;
    GetButton(kGroupButtonId).EnableWindow(m_list.CanGroup());
    GetButton(kUngroupButtonId).EnableWindow(m_list.CanUngroup());
    const bool listed = m_list.GetFlagList() != nullptr;
    // Relies on the ids from the filter button to the hide arrow being consecutive.
    for (UINT id = kFilterButtonId; id <= kHideMenuButtonId; ++id)
        GetButton(id).EnableWindow(listed);
    return true;
}

void CFlagToolBox::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kButtonTimer) {
        CToolBox::OnTimer(nIDEvent);
        return;
    }
    // The timer is stopped only after a real update. If another call has already used this tick,
    // it stays alive and tries again.
    if (UpdateButtons()) {
        KillTimer(kButtonTimer);
        m_buttonTimer = 0;
    }
}

// --- Notifications and commands -------------------------------------------------

void CFlagToolBox::OnGotoFlag() {
    // The focused row decides, not the selection, so the jump has one target even when several
    // rows are selected.
    const int row = m_list.GetNextItem(-1, LVNI_FOCUSED);
    const doc::FlagListEntry* entry = row >= 0 ? m_list.GetEntry(row) : nullptr;
    if (entry == nullptr)
        return;
    if (COrvalenView* view = GetActiveView())
        view->ScrollToTime(entry->GetTime(), false);
}

BOOL CFlagToolBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Notifications of other controls, and all of them while no document window is active, go to
    // the base class.
    if (header == nullptr || header->idFrom != kListId || GetActiveDocumentWindow() == nullptr)
        return CToolBox::OnNotify(wParam, lParam, pResult);
    switch (header->code) {
    case FLN_GOTOFLAG:
        OnGotoFlag();
        return TRUE;
    case FLN_MEASURE: {
        CPoint mouse;
        ::GetCursorPos(&mouse);
        // The cast gives null if there is no such tool box or it lacks the interface, and then
        // nothing is shown.
        if (auto* measure = dynamic_cast<IMeasureToolBox*>(::GetToolBox(kMeasureToolBox)))
            measure->ShowNear(mouse.x, mouse.y);
        return TRUE;
    }
    case FLN_FLAGSCHANGED:
    case FLN_CHAINSCHANGED:
        NotifyFlagsChanged(header->code == FLN_CHAINSCHANGED);
        UpdateButtons();
        return TRUE;
    // Selecting many rows can bring one notification per row, which UpdateButtons collapses. The
    // message still goes on to the base class.
    case LVN_ITEMCHANGED:
        if (reinterpret_cast<const NMLISTVIEW*>(lParam)->uChanged & LVIF_STATE)
            UpdateButtons();
        break;
    default:
        break;
    }
    return CToolBox::OnNotify(wParam, lParam, pResult);
}

BOOL CFlagToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A zero lParam marks a menu command or one sent by the list; a button's click carries its
    // window handle there. The tests below use this to keep the two apart.
    const UINT id = LOWORD(wParam);
    if (id == IDCANCEL && lParam == 0) {
        // Escape in the list: back to the document.
        FocusDocument();
        return TRUE;
    }
    if (lParam == 0 && FindKindCommand(id) != nullptr) {
        OnKindCommand(id);
        return TRUE;
    }
    if (lParam != 0 && HIWORD(wParam) == BN_CLICKED && id >= kGroupButtonId && id <= kHideMenuButtonId) {
        switch (id) {
        case kGroupButtonId:
        case kUngroupButtonId:
            if (id == kGroupButtonId)
                m_list.OnGroup();
            else
                m_list.OnUngroup();
            // The click moved the focus to the button, so it is given back and the keyboard works
            // on the rows again.
            m_list.SetFocus();
            UpdateButtons();
            break;
        case kFilterButtonId: {
            CImageButton& filter = GetButton(kFilterButtonId);
            // The check mark is flipped before UpdateList, which reads it through IsFilterOn.
            filter.SetChecked(!filter.IsChecked());
            UpdateList(false);
            UpdateButtons();
            break;
        }
        case kFilterMenuButtonId:
            ShowKindMenu(id, kFilterKinds);
            break;
        case kShowButtonId:
        case kHideButtonId:
            ShowAll(id == kShowButtonId);
            break;
        case kShowMenuButtonId:
        case kHideMenuButtonId:
            ShowKindMenu(id, id == kShowMenuButtonId ? kShowKinds : kHideKinds);
            break;
        default:
            break;
        }
        return TRUE;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

void CFlagToolBox::ShowKindMenu(UINT buttonId, MenuMode mode) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_FLAG_LIST_POPUP))
        return;
    // The pop-up belongs to the loaded menu and is destroyed with it when this method ends.
    CMenu* popup = menu.GetSubMenu(kKindMenu);
    if (popup == nullptr)
        return;
    // Shadings are always listed and never shown or hidden by kind.
    popup->DeleteMenu(ID_FLAG_KIND_SHADES, MF_BYCOMMAND);
    // The chosen command arrives at OnCommand with nothing to tell which button opened the menu,
    // so the mode has to be stored before the menu is tracked.
    m_menuMode = mode;
    const bool filter = mode == kFilterKinds;
    // The pictures live until the menu has closed.
    std::vector<std::unique_ptr<CBitmap>> pictures;
    // The table still has the shades entry whose menu item was deleted: setting its picture fails,
    // and the picture is freed at once. An entry without a picture keeps its plain text.
    for (const KindCommand& k : kKindCommands) {
        const bool checked = filter && (m_filterBits & k.filterBit) != 0;
        if (filter)
            popup->CheckMenuItem(k.command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
        std::unique_ptr<CBitmap> picture = CreateMenuBitmapFromIcon(&m_kindIcons, k.icon, filter, checked);
        if (picture == nullptr)
            continue;
        MENUITEMINFOW item{};
        item.cbSize = sizeof(item);
        item.fMask = MIIM_BITMAP;
        item.hbmpItem = static_cast<HBITMAP>(picture->GetSafeHandle());
        // The menu does not take over the bitmap, so only pictures it accepted are kept, in the
        // vector.
        if (::SetMenuItemInfoW(popup->GetSafeHmenu(), k.command, FALSE, &item))
            pictures.push_back(std::move(picture));
    }
    CRect button;
    GetButton(buttonId).GetWindowRect(&button);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, button.left, button.bottom, this);
}

void CFlagToolBox::OnKindCommand(UINT command) {
    const KindCommand* kind = FindKindCommand(command);
    if (m_menuMode == kFilterKinds) {
        // The exclusive or flips one kind: with bit 4, 255 becomes 251, and the same command makes
        // it 255 again.
        m_filterBits ^= kind->filterBit;
        // Choosing a kind also switches the filter on. This has to come before UpdateList, which
        // would otherwise pass 255 and list everything.
        GetButton(kFilterButtonId).SetChecked(true);
        m_list.SetFilterBits(m_filterBits);
        UpdateList(false);
        UpdateButtons();
        return;
    }
    ShowEntriesOfKind(kind->kind, kind->cursors, m_menuMode == kShowKinds);
}

// Walks the flag list and not the rows, so entries that the filter or a collapsed group keeps out
// of sight change as well.
void CFlagToolBox::ShowEntriesOfKind(doc::FlagKind kind, bool cursors, bool show) {
    doc::FlagList* flags = m_list.GetFlagList();
    if (flags == nullptr)
        return;
    // The count is taken before anything changes; after NumberChains the comparison tells
    // NotifyFlagsChanged whether chains came or went.
    const std::int32_t chains = flags->GetChainCount();
    // Visibility is no part of the list's order.
    for (const doc::Flag* flag : *flags)
        if (flag->GetKind() == kind && flag->IsCursor() == cursors)
            const_cast<doc::Flag*>(flag)->SetVisibleInGroup(show, true);
    if (kind == doc::FlagKind::TimeMeasurement)
        flags->NumberChains();
    NotifyFlagsChanged(flags->GetChainCount() != chains);
    m_list.Invalidate();
}

void CFlagToolBox::ShowAll(bool show) {
    doc::FlagList* flags = m_list.GetFlagList();
    if (flags == nullptr)
        return;
    const std::int32_t chains = flags->GetChainCount();
    for (const doc::Flag* flag : *flags)
        const_cast<doc::Flag*>(flag)->SetVisibleInGroup(show, true);
    // All kinds may have changed here, time measurements among them, so the chains are numbered
    // without a test of the kind.
    flags->NumberChains();
    NotifyFlagsChanged(flags->GetChainCount() != chains);
    m_list.Invalidate();
}

// --- Keys, focus, tooltips -------------------------------------------------------

void CFlagToolBox::OnSetFocus(CWnd* pOldWnd) {
    CToolBox::OnSetFocus(pOldWnd);
    // The box itself has no use for the keyboard, so the focus passes to the list unless the box
    // is minimized.
    if (!IsMinimized() && m_list.GetSafeHwnd() != nullptr)
        m_list.SetFocus();
}

BOOL CFlagToolBox::PreTranslateMessage(MSG* pMsg) {
    // Relayed before the base class, which may consume the message and so keep it from the
    // tooltips.
    RelayButtonToolTip(m_toolTips, *this, *pMsg, m_buttons);
    return CToolBox::PreTranslateMessage(pMsg);
}

// --- State ----------------------------------------------------------------------

void CFlagToolBox::LoadState(LPCTSTR prefix) {
    CToolBox::LoadState(prefix);
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_list.GetSafeHwnd() == nullptr)
        return;
    // Without a stored value all kinds are chosen and the filter is off. UpdateList is what hands
    // the bits on to the list.
    m_filterBits = static_cast<std::uint8_t>(app->GetProfileInt(kSettings, L"FlagListFilterBits", 255));
    GetButton(kFilterButtonId).SetChecked(app->GetProfileInt(kSettings, L"FlagListFilterEnabled", 0) != 0);
    const CString section = StateSection(prefix, GetDlgCtrlID());
    // The current sort mode is the default, so a missing value changes nothing.
    m_list.SetSortMode(static_cast<int>(app->GetProfileInt(section, L"SortMode", m_list.GetSortMode())));
    BYTE* data = nullptr;
    UINT bytes = 0;
    if (app->GetProfileBinary(section, L"TableColumns", &data, &bytes)) {
        // GetProfileBinary allocates the buffer with new[] and leaves it to the caller, so it is
        // owned before the size test can skip it. Of each width the low two bytes are used: 44 and
        // 1 give 44 + 256 = 300.
        const std::unique_ptr<BYTE[]> owned(data);
        // One little-endian 32-bit width per column; any other size is ignored.
        if (bytes == 4u * CFlagListCtrl::kColumnCount)
            for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column)
                m_list.SetColumnWidth(column, data[4 * column] | (data[4 * column + 1] << 8));
    }
}

// Writes the same keys that LoadState reads, so a change to a name, section or format has to be
// made in both.
void CFlagToolBox::SaveState(LPCTSTR prefix) {
    CToolBox::SaveState(prefix);
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_list.GetSafeHwnd() == nullptr)
        return;
    app->WriteProfileInt(kSettings, L"FlagListFilterBits", m_filterBits);
    app->WriteProfileInt(kSettings, L"FlagListFilterEnabled", IsFilterOn() ? 1 : 0);
    const CString section = StateSection(prefix, GetDlgCtrlID());
    app->WriteProfileInt(section, L"SortMode", m_list.GetSortMode());
    BYTE widths[4 * CFlagListCtrl::kColumnCount];
    for (int column = 0; column < CFlagListCtrl::kColumnCount; ++column) {
        const auto width = static_cast<std::uint32_t>(m_list.GetColumnWidth(column));
        // The lowest byte goes first, whatever the machine's byte order: 300 is stored as 44, 1,
        // 0, 0.
        for (int i = 0; i < 4; ++i)
            widths[4 * column + i] = static_cast<BYTE>(width >> (8 * i));
    }
    app->WriteProfileBinary(section, L"TableColumns", widths, sizeof(widths));
}
