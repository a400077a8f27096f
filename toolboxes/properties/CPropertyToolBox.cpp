/*
 * Keeps a property grid in step with a set of selected signals. SetSelection is the hub: it takes
 * the set over, folds the signals' property trees into one merged tree and hands that to the grid;
 * RefreshProperties runs the same path again with the box's own set. A value committed in the grid
 * arrives through OnNotify, and CommitValue looks the property up by name in each signal's own
 * tree, because the grid works on the merged tree alone. Each merged tree has to outlive the
 * grid's use of it, so one that an editor may still write into is parked and freed once editing
 * has ended. Layout places the child windows around the stored description height, and the box
 * paints the description itself.
 */
#include "toolboxes/properties/CPropertyToolBox.h"

#include <algorithm>
#include <utility>

#include "controls/CInPlaceEditor.h"
#include "document/CGuiSignal.h"
#include "document/COrvalenDoc.h"
#include "document/Signal.h"
#include "foundation/StringTable.h"
#include "foundation/gui/ClipboardText.h"
#include "foundation/renderer/GraphEx.h"
#include "resources/resource.h"
#include "services/app/ActiveWindows.h"
#include "services/app/ToolBoxAccess.h"

BEGIN_MESSAGE_MAP(CPropertyToolBox, CToolBox)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
    ON_COMMAND(ID_PROPERTIES_COPY, OnCopy)
    ON_UPDATE_COMMAND_UI(ID_PROPERTIES_COPY, OnUpdateCopy)
    ON_BN_CLICKED(IDC_DEFAULT_MARKER, OnDefaultMarkerChanged)
    ON_CBN_SELCHANGE(IDC_DEFAULT_MARKER_STYLE, OnDefaultMarkerChanged)
END_MESSAGE_MAP()

namespace {

// The default marker is stored in this one section whatever prefix LoadState and SaveState get,
// while the description height goes into the section that BoxSection makes from the prefix.
constexpr const wchar_t* kSettingsSection = L"Settings";
constexpr const wchar_t* kDescriptionHeightValue = L"DescriptionHeight";
constexpr const wchar_t* kDefaultMarkerEnabledValue = L"DefaultMarkerEnabled";
constexpr const wchar_t* kDefaultMarkerStyleValue = L"DefaultMarkerStyle";

// Counted from the divider's top, so with a divider 6 pixels high the area starts 2 pixels below
// the divider's lower edge.
constexpr int kDescriptionGap = 8;  // pixels from the divider's top to the description area
// The description's text inside the area's filled inside, in pixels.
constexpr int kTextInset = 3;
constexpr int kTextInsetBottom = 2;

// Height of one line in the user-interface font; Layout derives the check box's height and the
// grid's smallest height from it.
int UiTextHeight() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return metrics.tmHeight;
}

}  // namespace

CPropertyToolBox::CPropertyToolBox() {
    m_horzSize = m_preferredHorzSize = m_minHorzSize = CSize(240, 200);
    m_vertSize = m_preferredVertSize = m_minVertSize = CSize(240, 200);
    m_floatSize = m_minFloatSize = CSize(240, 196);
}

// Members are destroyed in reverse order of declaration, so m_retired and m_merged go before
// m_grid. Without this call the grid would hold a pointer to a freed tree while its own window is
// being destroyed.
CPropertyToolBox::~CPropertyToolBox() {
    // The grid's window may outlive the trees for a moment: it shows none.
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.SetPropertyTree(nullptr);
}

// --- Selection ------------------------------------------------------------------

bool CPropertyToolBox::SetSelection(CWnd* owner, Selection& selection) {
    // Stored before the refusal below, so after a refused call GetSelectionOwner and the Escape
    // key already use the new owner while the signals shown are still the old ones.
    m_owner = owner;
    const bool editing = m_grid.GetSafeHwnd() != nullptr && m_grid.IsEditing();
    if (editing) {
        // Signals that leave their document must not stay here, whatever the grid does.
        if (owner != nullptr || !selection.empty())
            return false;
        // This need not end the edit at once, so IsEditing is asked again below before the old
        // tree is let go.
        EndEdit();
    }
    // The old tree is held here until the grid has been given the new one; assigning straight to
    // m_merged would free the tree the grid still shows.
    std::unique_ptr<CPropertyTree> previous = std::move(m_merged);
    // RefreshProperties passes m_selection itself, and clearing it here would lose the signals.
    // For a caller's set, the clear and swap take the signals over and leave that set empty.
    if (&selection != &m_selection) {
        m_selection.clear();
        m_selection.swap(selection);
    }
    m_merged = MergeSelection();
    if (m_grid.GetSafeHwnd() != nullptr)
        m_grid.SetPropertyTree(m_merged.get());
    // An editor that runs its own loop still writes into the tree it was
    // opened on: that tree stays until the edit has ended.
    if (previous && m_grid.GetSafeHwnd() != nullptr && m_grid.IsEditing())
        m_retired.push_back(std::move(previous));
    // Does nothing if the tree was moved to m_retired; otherwise the old tree is freed here, after
    // the grid has let go of it.
    previous.reset();
    FreeRetiredTrees();
    Layout();
    return true;
}

// Passing the box's own set means a refresh obeys the same refusal rule: while the grid edits for
// an owner or with signals shown, it returns false and changes nothing.
bool CPropertyToolBox::RefreshProperties() { return SetSelection(m_owner, m_selection); }

// Folds the trees one after the other. With signals A, B and C, A's tree is first intersected with
// itself, which gives the box a tree of its own; B's is then intersected with that result, and C's
// with the next one. An empty selection gives null.
std::unique_ptr<CPropertyTree> CPropertyToolBox::MergeSelection() const {
    std::unique_ptr<CPropertyTree> merged;
    for (doc::Signal* signal : m_selection) {
        CGuiSignal* gui = signal->GetGuiSignal();
        CPropertyTree* tree = gui != nullptr ? gui->GetPropertyTree() : nullptr;
        // An empty tree is stored rather than null, because null means "no signal handled yet" and
        // the next signal would then start the merge afresh with all its properties.
        if (tree == nullptr) {
            // A signal without properties shares none with the others.
            merged = std::make_unique<CPropertyTree>();
            continue;
        }
        // The argument is evaluated before reset deletes the old result, so the previous merged
        // tree is still alive while Intersect reads it.
        merged.reset(tree->Intersect(merged ? *merged : *tree));
    }
    return merged;
}

void CPropertyToolBox::EndEdit() {
    for (CWnd* child = m_grid.GetWindow(GW_CHILD); child != nullptr;) {
        // The next sibling is fetched first, because ending the edit may destroy the editor's
        // window and with it the way to the rest.
        CWnd* next = child->GetNextWindow(GW_HWNDNEXT);
        // FromHandlePermanent gives null for a child that has no C++ object of its own, and the
        // cast then gives null too, so other child windows are passed over.
        if (auto* editor = dynamic_cast<CInPlaceEditor*>(CWnd::FromHandlePermanent(child->GetSafeHwnd())))
            editor->EndEdit(false);
        child = next;
    }
}

// Called after each accepted selection and again at idle time, which is when an editor that ended
// in its own loop is noticed. A grid without a window counts as not editing.
void CPropertyToolBox::FreeRetiredTrees() {
    if (m_grid.GetSafeHwnd() == nullptr || !m_grid.IsEditing())
        m_retired.clear();
}

void CPropertyToolBox::IdleUpdate() {
    CToolBox::IdleUpdate();
    FreeRetiredTrees();
}

// --- A committed value ----------------------------------------------------------

COrvalenDoc* CPropertyToolBox::GetEditedDocument() { return GetActiveOrvalenDoc(); }

void CPropertyToolBox::SaveMetaData(COrvalenDoc& document) { document.SaveDocumentMetaData(); }

void CPropertyToolBox::CommitValue() {
    CPropertyGroup* group = m_grid.GetSelectedGroup();
    CProperty* selected = m_grid.GetSelectedProperty();
    // The names are the link between the merged tree and the signals' trees: the selected objects
    // belong to the grid's tree, so the loop below finds each signal's own property by group and
    // property name.
    const CString groupName = group != nullptr ? group->GetName() : CString();
    const CString propertyName = selected != nullptr ? selected->GetName() : CString();
    COrvalenDoc* document = GetEditedDocument();
    if (document == nullptr)
        return;  // the grid's clone keeps the value until the next refresh
    // The views may hand the box another selection while they hear of the
    // change, which replaces the merged tree: the value and the signals are
    // taken before.
    const std::unique_ptr<CProperty> value(selected != nullptr ? selected->Clone() : nullptr);
    const std::vector<doc::Signal*> signals(m_selection.begin(), m_selection.end());
    for (doc::Signal* signal : signals) {
        CGuiSignal* gui = signal->GetGuiSignal();
        if (gui == nullptr)
            continue;
        CPropertyTree* tree = gui->GetPropertyTree();
        CPropertyGroup* target = tree != nullptr ? tree->FindGroup(groupName) : nullptr;
        CProperty* property = target != nullptr ? target->FindProperty(propertyName) : nullptr;
        // A signal that lacks the property gets no value, but its properties are still committed
        // and its views still updated.
        if (property != nullptr && value != nullptr)
            property->AssignValue(*value);
        gui->CommitProperties();
        // The signal travels in the hint's object slot by a reinterpreting cast. A view has to
        // look at the hint code first and cast the pointer back, never use it as a CObject.
        document->UpdateAllViews(nullptr, kHintSignalDisplay, reinterpret_cast<CObject*>(signal));
    }
    SaveMetaData(*document);
    NotifyToolBoxes(kMeasureToolBox, this, false);
    NotifyToolBoxes(kSignalsToolBox, this, false);
    // Merges again from the signals' own trees, so the grid shows what they hold after their
    // commit rather than the value as typed.
    RefreshProperties();
}

// --- Default marker -------------------------------------------------------------

int CPropertyToolBox::GetDefaultMarkerStyle() const {
    // Before OnCreate has made the check box the answer is "no marker" too.
    if (m_defaultMarker.GetSafeHwnd() == nullptr || m_defaultMarker.GetCheck() != BST_CHECKED)
        return kNoMarkerStyle;
    // The style is kept as the entry's item data, so an entry's position in the list need not
    // match its style number. With no entry selected, the default style 7 is returned.
    const int entry = m_markerCombo.GetCurSel();
    return entry >= 0 ? static_cast<int>(m_markerCombo.GetItemData(entry)) : kDefaultMarkerStyle;
}

// Handles both the check box and the combo. The new style goes to each open document of this
// application's type, and the views are updated just for those whose SetDefaultMarkerStyle returns
// true. Nothing is written to the registry here; SaveState does that.
void CPropertyToolBox::OnDefaultMarkerChanged() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    const int style = GetDefaultMarkerStyle();
    for (POSITION templates = app->GetFirstDocTemplatePosition(); templates;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
        for (POSITION documents = docTemplate->GetFirstDocPosition(); documents;) {
            auto* document = dynamic_cast<COrvalenDoc*>(docTemplate->GetNextDoc(documents));
            if (document != nullptr && document->SetDefaultMarkerStyle(style))
                document->UpdateAllViews(nullptr, kHintMarkerStyle, nullptr);
        }
    }
}

// --- State ----------------------------------------------------------------------

namespace {

// For prefix "Main" and id 3002 this gives "Main-Toolbox3002", so each prefix keeps its own values
// for each box.
CString BoxSection(LPCTSTR prefix, int id) {
    CString section;
    section.Format(L"%s-Toolbox%d", prefix, id);
    return section;
}

}  // namespace

// The check box and the combo must exist for the default marker to be restored; before OnCreate
// just the height is read. If no height is stored, the current one is passed as the default and so
// stays.
void CPropertyToolBox::LoadState(LPCTSTR prefix) {
    CToolBox::LoadState(prefix);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // A negative height from the registry would push the divider out of the box.
    m_descriptionHeight = std::max(
        0, static_cast<int>(app->GetProfileInt(BoxSection(prefix, kPropertiesToolBox), kDescriptionHeightValue,
                                               m_descriptionHeight)));
    // Setting the check from code sends no BN_CLICKED, so this does not run OnDefaultMarkerChanged
    // for open documents.
    if (m_defaultMarker.GetSafeHwnd() != nullptr) {
        m_defaultMarker.SetCheck(app->GetProfileInt(kSettingsSection, kDefaultMarkerEnabledValue, 0) != 0
                                     ? BST_CHECKED
                                     : BST_UNCHECKED);
        m_markerCombo.SelectStyle(
            static_cast<int>(app->GetProfileInt(kSettingsSection, kDefaultMarkerStyleValue, kDefaultMarkerStyle)));
    }
    Layout();
}

void CPropertyToolBox::SaveState(LPCTSTR prefix) {
    CToolBox::SaveState(prefix);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    app->WriteProfileInt(BoxSection(prefix, kPropertiesToolBox), kDescriptionHeightValue, m_descriptionHeight);
    if (m_defaultMarker.GetSafeHwnd() == nullptr)
        return;
    app->WriteProfileInt(kSettingsSection, kDefaultMarkerEnabledValue,
                         m_defaultMarker.GetCheck() == BST_CHECKED ? 1 : 0);
    // The style is written even when the check box is off, so the choice in the combo is there
    // again when the user turns the marker back on.
    const int entry = m_markerCombo.GetCurSel();
    app->WriteProfileInt(kSettingsSection, kDefaultMarkerStyleValue,
                         entry >= 0 ? static_cast<int>(m_markerCombo.GetItemData(entry)) : kDefaultMarkerStyle);
}

// --- Window ---------------------------------------------------------------------

int CPropertyToolBox::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBox::OnCreate(lpCreateStruct) == -1)
        return -1;
    SetToolBoxStyle(GetToolBoxStyle() | kSizingEdges);
    // The children start with empty rectangles; Layout gives them their places when the box is
    // sized or its state is loaded.
    const CRect none(0, 0, 0, 0);
    if (!m_grid.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, none, this, IDC_PROPERTY_GRID))
        return -1;
    if (!m_divider.Create(WS_CHILD | WS_VISIBLE, none, this, IDC_PROPERTY_DIVIDER, true, false))
        return -1;
    if (!m_defaultMarker.Create(LoadText(IDS_DEFAULT_MARKER), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                none, this, IDC_DEFAULT_MARKER))
        return -1;
    // The height asked for is the drop-down list's; the window keeps its field's.
    if (!m_markerCombo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, CRect(0, 0, 100, 200), this,
                              IDC_DEFAULT_MARKER_STYLE))
        return -1;
    // Controls created directly draw in the system font until they are sent one, and Layout
    // measures the caption in this font, so the two have to agree.
    const auto font = reinterpret_cast<WPARAM>(GraphEx_GetUIFont()->GetSafeHandle());
    m_defaultMarker.SendMessage(WM_SETFONT, font, FALSE);
    m_markerCombo.SendMessage(WM_SETFONT, font, FALSE);
    m_markerCombo.SelectStyle(kDefaultMarkerStyle);
    if (!m_toolTips.Create(this))
        return -1;
    const CString tip = LoadText(IDS_DEFAULT_MARKER_TIP);
    m_toolTips.AddTool(&m_defaultMarker, tip);
    m_toolTips.AddTool(&m_markerCombo, tip);
    m_toolTips.Activate(TRUE);
    return 0;
}

void CPropertyToolBox::OnSize(UINT nType, int cx, int cy) {
    CToolBox::OnSize(nType, cx, cy);
    Layout();
}

// With a combo 24 high, text 16 high, a caption 90 wide, a value column at 100 and a client height
// of 300: w is max(100, 90 + 32) = 122, the check box sits at y 6 and the combo at x 126. The
// divider goes to max(78, 300 - 54 - 6) = 240, and the grid runs from 32 to 238, 2 pixels short of
// it.
void CPropertyToolBox::Layout() {
    if (m_grid.GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    const int cx = client.Width();
    const int cy = client.Height();
    const int th = UiTextHeight();
    CString caption;
    m_defaultMarker.GetWindowText(caption);
    int tw = 0;
    {
        CClientDC dc(this);
        CFont* previous = dc.SelectObject(GraphEx_GetUIFont());
        tw = dc.GetTextExtent(caption).cx;
        dc.SelectObject(previous);
    }
    CRect combo;
    m_markerCombo.GetWindowRect(&combo);
    const int hc = combo.Height();

    const int w = std::max(m_grid.GetValueColumnOffset(), tw + 2 * th);
    m_defaultMarker.MoveWindow(4, (hc - th) / 2 + 2, w, th);
    m_markerCombo.MoveWindow(w + 4, 2, std::max(0, cx - w - 4), hc);
    const int smallest = hc + 3 * (th + 2);
    // The grid's smallest height wins over the description. m_descriptionHeight itself is left
    // alone, so the description gets its full height back when the box grows again.
    const int y = std::max(smallest, cy - m_descriptionHeight - kDividerHeight);
    m_divider.MoveWindow(0, y, cx, kDividerHeight);
    // Dragging gets the same lower bound as the line above, so Layout does not move a divider the
    // user has just dropped.
    m_divider.SetLeadingLimit(smallest);
    m_grid.MoveWindow(0, hc + 8, cx, y - hc - 10);
    Invalidate();
}

CRect CPropertyToolBox::GetDescriptionRect() const {
    CRect client;
    GetClientRect(&client);
    return CRect(0, m_divider.GetPosition() + kDescriptionGap, client.right, client.bottom);
}

void CPropertyToolBox::OnPaint() {
    CPaintDC paint(this);
    CRect client;
    GetClientRect(&client);
    // Tested after CPaintDC has been constructed, since that object validates the update region;
    // returning before it would bring WM_PAINT back again and again.
    if (client.IsRectEmpty())
        return;
    CDC memory;
    memory.CreateCompatibleDC(&paint);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
    CBitmap* oldBitmap = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    PaintDescription(memory);
    paint.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, and GDI does not delete a bitmap that is
    // still selected.
    memory.SelectObject(oldBitmap);
}

void CPropertyToolBox::PaintDescription(CDC& dc) {
    CRect area = GetDescriptionRect();
    // A divider near the bottom edge leaves an area of no or negative height, in which there is
    // nothing to draw.
    if (area.Height() <= 1)
        return;
    GraphEx_DrawSunkenBorder(&dc, &area);
    CRect inside = area;
    inside.DeflateRect(1, 1);
    dc.FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
    const CProperty* property = m_grid.GetSafeHwnd() != nullptr ? m_grid.GetSelectedProperty() : nullptr;
    if (property == nullptr)
        return;
    CRect text(inside.left + kTextInset, inside.top + kTextInset, inside.right - kTextInset,
               inside.bottom - kTextInsetBottom);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    CFont* previous = dc.SelectObject(GraphEx_GetBoldFont());
    // Measured while the bold font is selected, because the description starts right below the
    // name in the other font.
    const int nameHeight = dc.GetTextExtent(property->GetName()).cy;
    dc.DrawText(property->GetName(), &text, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    text.top += nameHeight;
    dc.SelectObject(GraphEx_GetUIFont());
    dc.DrawText(property->GetDescription(), &text, DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
    dc.SelectObject(previous);
}

void CPropertyToolBox::OnSetFocus(CWnd* pOldWnd) {
    CToolBox::OnSetFocus(pOldWnd);
    if (!IsMinimized() && m_grid.GetSafeHwnd() != nullptr)
        m_grid.SetFocus();
}

// --- Notifications and commands -------------------------------------------------

BOOL CPropertyToolBox::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The reverse of Layout's sum: in a client 300 high, a divider dragged to 200 gives 300 - 200
    // - 6 = 94, and Layout puts it back at 300 - 94 - 6 = 200.
    if (header->idFrom == IDC_PROPERTY_DIVIDER) {
        CRect client;
        GetClientRect(&client);
        m_descriptionHeight = client.Height() - m_divider.GetPosition() - kDividerHeight;
        Layout();
        *pResult = 0;
        return TRUE;
    }
    if (header->idFrom == IDC_PROPERTY_GRID) {
        switch (header->code) {
        case OCN_STATECHANGED:
            Invalidate();  // the description follows the selected row
            *pResult = 0;
            return TRUE;
        case OCN_CONTEXTMENU: {
            // The position is packed as two signed 16-bit halves. The casts to short keep
            // coordinates negative on a monitor left of or above the primary one.
            const DWORD at = ::GetMessagePos();
            ShowContextMenu(CPoint(static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))));
            *pResult = 0;
            return TRUE;
        }
        case OCN_VALUECHANGED:
            // Then on to the owner, the main frame, which updates the views once more.
            CommitValue();
            break;
        default:
            break;
        }
    }
    return CToolBox::OnNotify(wParam, lParam, pResult);
}

// One test for the popup, the update handler and the copy itself, so that an enabled command
// always has text to copy.
bool CPropertyToolBox::HasCopyText() const {
    const CString& text = m_grid.GetCopyText();
    return !text.IsEmpty() && text != GetNoTextMarker();
}

void CPropertyToolBox::ShowContextMenu(CPoint screen) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_PROPERTIES_POPUP))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup == nullptr)
        return;
    popup->EnableMenuItem(ID_PROPERTIES_COPY, MF_BYCOMMAND | (HasCopyText() ? MF_ENABLED : MF_GRAYED));
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

void CPropertyToolBox::OnCopy() {
    if (HasCopyText())
        CopyToClipboard(m_grid.GetCopyText());
}

void CPropertyToolBox::OnUpdateCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(HasCopyText()); }

BOOL CPropertyToolBox::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam is zero for a command that comes from no control; a button with the id IDCANCEL would
    // pass its window handle and go to the base class.
    if (LOWORD(wParam) == IDCANCEL && lParam == 0) {
        // Escape: back to the window whose selection the box shows.
        CWnd* target = m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr ? m_owner : AfxGetMainWnd();
        if (target != nullptr)
            target->SetFocus();
        return TRUE;
    }
    return CToolBox::OnCommand(wParam, lParam);
}

BOOL CPropertyToolBox::PreTranslateMessage(MSG* pMsg) {
    if (m_toolTips.GetSafeHwnd() == nullptr)
        return CToolBox::PreTranslateMessage(pMsg);
    if (pMsg->message == WM_MOUSEMOVE && pMsg->hwnd == m_hWnd && m_defaultMarker.GetSafeHwnd() != nullptr) {
        // A disabled check box gets no mouse input: its moves come to the box.
        CPoint point(static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam)));
        CRect check;
        m_defaultMarker.GetWindowRect(&check);
        ScreenToClient(&check);
        if (check.PtInRect(point)) {
            // The message is rewritten just for the relay, as if the mouse were over the check
            // box, and then restored, so the base class handles what really arrived.
            const MSG original = *pMsg;
            ClientToScreen(&point);
            m_defaultMarker.ScreenToClient(&point);
            pMsg->hwnd = m_defaultMarker.m_hWnd;
            pMsg->lParam = MAKELPARAM(point.x, point.y);
            m_toolTips.RelayEvent(pMsg);
            *pMsg = original;
            return CToolBox::PreTranslateMessage(pMsg);
        }
    }
    m_toolTips.RelayEvent(pMsg);
    return CToolBox::PreTranslateMessage(pMsg);
}
