/*
 * Moves the presentation options between the settings group, the page's members and its controls.
 * Loading copies the group to the members and then to the controls; saving reads the controls into
 * the members and writes those to the group. The two shortening rules and the two format indices
 * are not read back by ReadControls, so their own handlers must keep those members current.
 * UpdateControlStates rereads the controls, so members changed in code must be shown before it is
 * called, or the old control values overwrite them. Applying also stores the group in the registry
 * and tells the documents and tool boxes.
 */
#include "app/settings/CVisOptionPage.h"

#include <algorithm>
#include <vector>

#include "app/COrvalenApp.h"
#include "app/settings/CSignalNameShorteningDlg.h"
#include "foundation/StringTable.h"
#include "foundation/TimeStamp.h"
#include "foundation/gui/TextWidths.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "services/app/Settings.h"
#include "services/app/ToolBoxAccess.h"
#include "views/COrvalenVisWnd.h"

namespace {

constexpr LPARAM kSettingsChangedHint = 10;  // the views' hint: settings changed
// A format index is the time line times 8 plus the item in the list, so relative item 3 is format
// 11.
constexpr int kFormatsPerTimeLine = 8;
// The bits above these two are the style: format 6 is style bits 4 with precision 2.
constexpr int kPrecisionBits = 0x03;  // of a format index: s, ms, µs or ns
constexpr const wchar_t* kNoLabel = L"(none)";
constexpr int kListTextMargin = 3;  // px, a drop-down list's room beside an item's text on each side
constexpr int kLabelGapUnits = 3;   // dialog units between a label and its control

void SetChecked(HWND page, int id, bool checked) {
    ::SendMessageW(::GetDlgItem(page, id), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A box in the indeterminate state counts as not checked.
bool IsChecked(HWND page, int id) {
    return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Enable(HWND page, int id, bool enabled) { ::EnableWindow(::GetDlgItem(page, id), enabled ? TRUE : FALSE); }

// An index the list does not have clears the selection. Selected then returns the value kept, so
// such a stored value survives a read of the controls.
void Select(HWND page, int id, int item) { ::SendMessageW(::GetDlgItem(page, id), CB_SETCURSEL, item, 0); }

// The selected item, or the value kept when none is.
int Selected(HWND page, int id, int kept) {
    const LRESULT item = ::SendMessageW(::GetDlgItem(page, id), CB_GETCURSEL, 0, 0);
    return item == CB_ERR ? kept : static_cast<int>(item);
}

// The caption fields by label kind: "Symbolic Name", "Technical Name",
// "Comment", "Data Source".
std::vector<CString> CaptionFields() {
    std::vector<CString> fields;
    const CString text = LoadText(IDS_CAPTION_FIELDS);
    int start = 0;
    for (int comma = text.Find(L',', start); comma >= 0; comma = text.Find(L',', start)) {
        CString field = text.Mid(start, comma - start);
        field.Trim();
        fields.push_back(field);
        start = comma + 1;
    }
    return fields;
}

// The width a closed drop-down list needs to show an item of that text width
// whole: its frame, the text's margins and the arrow button.
int ClosedComboWidth(int textWidth) {
    // With an edge of 2 and a scroll bar of 17 pixels, a text of 100 needs 100 + 2 * (3 + 2) + 17
    // = 127.
    return textWidth + 2 * (kListTextMargin + ::GetSystemMetrics(SM_CXEDGE)) + ::GetSystemMetrics(SM_CXVSCROLL);
}

// An item's index is its label kind, so selections are stored without conversion. Indices past the
// caption fields become "(none)": with four fields, a count of 5 adds it as item 4.
void FillLabelList(HWND page, int id, int count) {
    const HWND list = ::GetDlgItem(page, id);
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    const std::vector<CString> fields = CaptionFields();
    for (int i = 0; i < count; ++i) {
        const CString item =
            i < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(i)] : CString(kNoLabel);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
    }
}

// The combo box's drop-down list as wide as its widest item needs (never
// narrower than the combo box), with room for the list's frame and, when it
// holds more items than it shows, its scroll bar.
void FitDroppedWidthToItems(HWND combo) {
    const int count = static_cast<int>(::SendMessageW(combo, CB_GETCOUNT, 0, 0));
    std::vector<CString> items;
    for (int i = 0; i < count; ++i) {
        CString item;
        // The length excludes the terminator, for which GetBufferSetLength leaves room. An item
        // whose length cannot be read is left out of the measuring.
        const LRESULT length = ::SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
        if (length == CB_ERR)
            continue;
        ::SendMessageW(combo, CB_GETLBTEXT, i,
                       reinterpret_cast<LPARAM>(item.GetBufferSetLength(static_cast<int>(length))));
        item.ReleaseBuffer();
        items.push_back(item);
    }
    CClientDC dc(CWnd::FromHandle(combo));
    CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(combo, WM_GETFONT, 0, 0)));
    int width = WidestTextWidth(dc, font, items) + 2 * (kListTextMargin + ::GetSystemMetrics(SM_CXEDGE));
    // A list of 8 items with a minimum of 30 visible needs no scroll bar, so nothing is added.
    if (count > static_cast<int>(::SendMessageW(combo, CB_GETMINVISIBLE, 0, 0)))
        width += ::GetSystemMetrics(SM_CXVSCROLL);
    ::SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

}  // namespace

// The two header label lists have a handler of their own because the preview shows their
// selection. The label column's kind does not appear there, so the general handler serves it.
BEGIN_MESSAGE_MAP(CVisOptionPage, CProgramSettingsPropertyPage)
    ON_CBN_SELCHANGE(IDC_PRIMARY_LABEL, OnLabelKindChanged)
    ON_CBN_SELCHANGE(IDC_SECONDARY_LABEL, OnLabelKindChanged)
    ON_CBN_SELCHANGE(IDC_LABEL_COLUMN_KIND, OnControlChanged)
    ON_BN_CLICKED(IDC_COMPACT_GRAPH_VIEW, OnControlChanged)
    ON_BN_CLICKED(IDC_LABEL_COLUMN, OnControlChanged)
    ON_BN_CLICKED(IDC_CURVE_COLOR_VALUES, OnControlChanged)
    ON_BN_CLICKED(IDC_UNIT_COLUMN, OnControlChanged)
    ON_BN_CLICKED(IDC_RED_CURSOR_COLUMN, OnControlChanged)
    ON_BN_CLICKED(IDC_BLUE_CURSOR_COLUMN, OnControlChanged)
    ON_BN_CLICKED(IDC_LAST_SAMPLE_COLUMN, OnControlChanged)
    ON_BN_CLICKED(IDC_AUTO_FORMAT, OnControlChanged)
    ON_BN_CLICKED(IDC_AUTO_FORMAT_COLOR, OnControlChanged)
    ON_BN_CLICKED(IDC_AUTO_FORMAT_LINE, OnControlChanged)
    ON_BN_CLICKED(IDC_AUTO_FORMAT_MARKER, OnControlChanged)
    ON_BN_CLICKED(IDC_ABSOLUTE_TIME, OnTimeLineClicked)
    ON_BN_CLICKED(IDC_RELATIVE_TIME, OnTimeLineClicked)
    ON_CBN_SELCHANGE(IDC_TIME_FORMAT_LIST, OnTimeFormatChanged)
    ON_BN_CLICKED(IDC_PRIMARY_RULE, OnPrimaryRule)
    ON_BN_CLICKED(IDC_SECONDARY_RULE, OnSecondaryRule)
    ON_WM_PAINT()
END_MESSAGE_MAP()

// Both rules start as the default rule until the page is loaded.
CVisOptionPage::CVisOptionPage() : CProgramSettingsPropertyPage(IDD_VIS_OPTIONS) {}

vis::Settings& CVisOptionPage::Group() { return app::ProgramSettings::Instance()->GetVisSettings(); }

app::ISettings* CVisOptionPage::GetSettingsGroup() { return &Group(); }

// Works before the page has a window too: then only the members are loaded, and OnInitDialog loads
// again once the lists are filled.
void CVisOptionPage::LoadFromSettings() {
    const vis::Settings& group = Group();
    m_timeLine = group.IsRelativeTime() ? 1 : 0;
    m_formatIndex[0] = group.GetStoredFormat(false);
    m_formatIndex[1] = group.GetStoredFormat(true);
    m_primary = group.GetPrimaryHdrText();
    m_secondary = group.GetSecondaryHdrText();
    m_symbolRule = group.GetSymbolShortening();
    m_nameRule = group.GetNameShortening();
    m_compact = group.GetCompactGraphView();
    const std::uint8_t bits = group.GetAutoFormat().GetBits();
    m_autoFormat = (bits & AutoFormatFlags::kEnabled) != 0;
    m_autoColor = (bits & AutoFormatFlags::kColor) != 0;
    m_autoLine = (bits & AutoFormatFlags::kLineStyle) != 0;
    m_autoMarker = (bits & AutoFormatFlags::kMarkerStyle) != 0;
    m_labelColumn = group.GetLabelBar() != 0;
    // The group keeps the column and its kind in one number: 0 is off, otherwise it is the kind
    // plus 1. So 2 loads as on with kind 1, and 0 loads as off with kind 0.
    m_labelColumnKind = std::max(group.GetLabelBar() - 1, 0);
    m_redCursor = group.GetRedCurSampleBar();
    m_blueCursor = group.GetBlueCurSampleBar();
    m_lastSample = group.GetLastSampleBar();
    m_unit = group.GetUnitBar();
    m_curveColorValues = group.GetCurveColorValues();
    // Must come before UpdateControlStates, which reads the controls back: controls still showing
    // the old values would overwrite the members just loaded.
    ShowMembers();
    if (m_hWnd) {
        FillTimeFormatList();
        UpdateControlStates();
        InvalidateRect(GetPreviewRect());
    }
}

// Changes the live group only; writing it to the registry and telling the views is left to
// OnApply.
void CVisOptionPage::SaveToSettings() {
    ReadControls();
    vis::Settings& group = Group();
    // Both indices are stored, so the time line not in use keeps its format as well.
    group.SetTimeFormats(m_timeLine == 1, m_formatIndex[0], m_formatIndex[1]);
    group.SetPrimaryHdrText(m_primary);
    group.SetSecondaryHdrText(m_secondary);
    group.SetSymbolShortening(m_symbolRule);
    group.SetNameShortening(m_nameRule);
    group.SetCompactGraphView(m_compact);
    std::uint8_t bits = 0;
    if (m_autoFormat)
        bits |= AutoFormatFlags::kEnabled;
    if (m_autoColor)
        bits |= AutoFormatFlags::kColor;
    if (m_autoLine)
        bits |= AutoFormatFlags::kLineStyle;
    if (m_autoMarker)
        bits |= AutoFormatFlags::kMarkerStyle;
    group.SetAutoFormat(AutoFormatFlags(bits));
    // The reverse of loading: kind 2 with the column on is stored as 3, and with the column off 0
    // is stored whatever the kind.
    group.SetLabelBar(m_labelColumn ? m_labelColumnKind + 1 : 0);
    group.SetRedCurSampleBar(m_redCursor);
    group.SetBlueCurSampleBar(m_blueCursor);
    group.SetLastSampleBar(m_lastSample);
    group.SetCurveColorValues(m_curveColorValues);
    group.SetUnitBar(m_unit);
}

// Setting a check or a selection by message raises no click or selection notification, so showing
// the members does not mark the page modified.
void CVisOptionPage::ShowMembers() {
    if (!m_hWnd)
        return;
    const HWND page = m_hWnd;
    Select(page, IDC_PRIMARY_LABEL, m_primary);
    Select(page, IDC_SECONDARY_LABEL, m_secondary);
    SetChecked(page, IDC_COMPACT_GRAPH_VIEW, m_compact);
    SetChecked(page, IDC_AUTO_FORMAT, m_autoFormat);
    SetChecked(page, IDC_AUTO_FORMAT_COLOR, m_autoColor);
    SetChecked(page, IDC_AUTO_FORMAT_LINE, m_autoLine);
    SetChecked(page, IDC_AUTO_FORMAT_MARKER, m_autoMarker);
    // BM_SETCHECK does not clear the other radio button of a group, so both are set.
    SetChecked(page, IDC_ABSOLUTE_TIME, m_timeLine == 0);
    SetChecked(page, IDC_RELATIVE_TIME, m_timeLine == 1);
    SetChecked(page, IDC_LABEL_COLUMN, m_labelColumn);
    Select(page, IDC_LABEL_COLUMN_KIND, m_labelColumnKind);
    SetChecked(page, IDC_RED_CURSOR_COLUMN, m_redCursor);
    SetChecked(page, IDC_BLUE_CURSOR_COLUMN, m_blueCursor);
    SetChecked(page, IDC_LAST_SAMPLE_COLUMN, m_lastSample);
    SetChecked(page, IDC_UNIT_COLUMN, m_unit);
    SetChecked(page, IDC_CURVE_COLOR_VALUES, m_curveColorValues);
}

// The format list is left out: its item is only a position within one time line, and
// OnTimeFormatChanged has already turned it into an index. Lists without a selection leave their
// member as it was.
void CVisOptionPage::ReadControls() {
    if (!m_hWnd)
        return;
    const HWND page = m_hWnd;
    m_primary = Selected(page, IDC_PRIMARY_LABEL, m_primary);
    m_secondary = Selected(page, IDC_SECONDARY_LABEL, m_secondary);
    m_compact = IsChecked(page, IDC_COMPACT_GRAPH_VIEW);
    m_autoFormat = IsChecked(page, IDC_AUTO_FORMAT);
    m_autoColor = IsChecked(page, IDC_AUTO_FORMAT_COLOR);
    m_autoLine = IsChecked(page, IDC_AUTO_FORMAT_LINE);
    m_autoMarker = IsChecked(page, IDC_AUTO_FORMAT_MARKER);
    m_timeLine = IsChecked(page, IDC_RELATIVE_TIME) ? 1 : 0;
    m_labelColumn = IsChecked(page, IDC_LABEL_COLUMN);
    m_labelColumnKind = Selected(page, IDC_LABEL_COLUMN_KIND, m_labelColumnKind);
    m_redCursor = IsChecked(page, IDC_RED_CURSOR_COLUMN);
    m_blueCursor = IsChecked(page, IDC_BLUE_CURSOR_COLUMN);
    m_lastSample = IsChecked(page, IDC_LAST_SAMPLE_COLUMN);
    m_unit = IsChecked(page, IDC_UNIT_COLUMN);
    m_curveColorValues = IsChecked(page, IDC_CURVE_COLOR_VALUES);
}

BOOL CVisOptionPage::OnInitDialog() {
    const BOOL result = CProgramSettingsPropertyPage::OnInitDialog();
    // The lists must be filled before loading, since a selection needs its item to exist. The
    // primary label and the label column offer kinds 0 to 2, the secondary label also data source
    // and "(none)".
    FillLabelList(m_hWnd, IDC_PRIMARY_LABEL, 3);
    FillLabelList(m_hWnd, IDC_SECONDARY_LABEL, 5);
    FillLabelList(m_hWnd, IDC_LABEL_COLUMN_KIND, 3);
    LoadFromSettings();  // also the format list and the control states
    FitTimeFormatBox();
    return result;
}

// The template was made for a narrower font: the closed box cut its
// layouts and its label touched it. The box grows to the left, as wide as
// the widest layout of either time line needs; the label stands a gap
// before it; the radio button on that line keeps to its text.
void CVisOptionPage::FitTimeFormatBox() {
    CWnd* box = GetDlgItem(IDC_TIME_FORMAT_LIST);
    // The label is found as the window just before the box in the z-order, which for dialog
    // controls is the template's order. It must therefore stand directly before the box in the
    // template.
    CWnd* label = box != nullptr ? box->GetWindow(GW_HWNDPREV) : nullptr;
    CWnd* radio = GetDlgItem(IDC_ABSOLUTE_TIME);
    if (box == nullptr || label == nullptr || radio == nullptr)
        return;
    std::vector<CString> layouts;
    // The formats of both time lines are measured, so the box need not be resized when the user
    // switches between them.
    for (int index = 0; index < vis::Settings::kTimeFormatCount; ++index)
        layouts.push_back(FormatLayout(index));
    const auto fontOf = [](CWnd* control) {
        return CFont::FromHandle(reinterpret_cast<HFONT>(control->SendMessage(WM_GETFONT)));
    };
    CClientDC dc(this);
    const int boxWidth = ClosedComboWidth(WidestTextWidth(dc, fontOf(box), layouts));
    CString caption;
    label->GetWindowText(caption);
    const int labelWidth = WidestTextWidth(dc, fontOf(label), {&caption, 1});
    // MapDialogRect turns the dialog units into pixels: with a horizontal base unit of 8, 3 units
    // are 6 pixels.
    CRect gap(0, 0, kLabelGapUnits, 0);
    MapDialogRect(&gap);

    const auto rectOf = [this](CWnd* control) {
        CRect r;
        control->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    };
    CRect boxRect = rectOf(box);
    // The right edge stays and the box never shrinks. A box from 200 to 300 that needs 130 now
    // starts at 170. With a gap of 6 its label ends at 164; if it is 60 wide it starts at 104 or
    // further left. At 104, the radio button must end by 98.
    boxRect.left = std::min(boxRect.left, boxRect.right - boxWidth);
    box->MoveWindow(&boxRect);
    CRect labelRect = rectOf(label);
    labelRect.right = boxRect.left - gap.Width();
    labelRect.left = std::min(labelRect.left, labelRect.right - labelWidth);
    label->MoveWindow(&labelRect);
    CRect radioRect = rectOf(radio);
    // The radio button is only ever cut short, never widened.
    radioRect.right = std::min(radioRect.right, labelRect.left - gap.Width());
    radio->MoveWindow(&radioRect);
}

CString CVisOptionPage::FormatLayout(int index) {
    const std::wstring pattern = Group().GetAbsoluteTimePattern(index);
    try {
        return CTimeStamp::GetFormatLayout(pattern.c_str(), LoadText(IDS_TIME_LAYOUT_LETTERS));
    } catch (CException* e) {  // a pattern the locale cannot format: shown as it stands
        // MFC throws its exceptions as pointers, and the handler that ends one must free it
        // through Delete.
        e->Delete();
        return pattern.c_str();
    }
}

// Also brings the members up to date, so a handler that calls it needs no ReadControls of its own.
void CVisOptionPage::UpdateControlStates() {
    if (!m_hWnd)
        return;
    ReadControls();
    const HWND page = m_hWnd;
    Enable(page, IDC_LABEL_COLUMN_KIND, m_labelColumn);
    // Only names have a shortening rule.
    Enable(page, IDC_PRIMARY_RULE, m_primary == vis::Settings::kLabelSymbol || m_primary == vis::Settings::kLabelName);
    Enable(page, IDC_SECONDARY_RULE,
           m_secondary == vis::Settings::kLabelSymbol || m_secondary == vis::Settings::kLabelName);
    // The three kinds are only disabled; their checks stay and are still read and saved.
    for (int id : {IDC_AUTO_FORMAT_COLOR, IDC_AUTO_FORMAT_LINE, IDC_AUTO_FORMAT_MARKER})
        Enable(page, id, m_autoFormat);
}

// Depends on m_timeLine being current. The list holds just that line's eight formats, so the
// stored index is selected relative to the base: format 11 on the relative line has base 8 and is
// item 3.
void CVisOptionPage::FillTimeFormatList() {
    const HWND list = ::GetDlgItem(m_hWnd, IDC_TIME_FORMAT_LIST);
    const int base = m_timeLine * kFormatsPerTimeLine;
    ::SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int index = base; index < base + kFormatsPerTimeLine; ++index) {
        const CString layout = FormatLayout(index);
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(layout.GetString()));
    }
    FitDroppedWidthToItems(list);
    ::SendMessageW(list, CB_SETCURSEL, m_formatIndex[m_timeLine] - base, 0);
}

void CVisOptionPage::OnLabelKindChanged() {
    UpdateControlStates();
    InvalidateRect(GetPreviewRect());
    SetModified(TRUE);
}

void CVisOptionPage::OnControlChanged() {
    UpdateControlStates();
    SetModified(TRUE);
}

void CVisOptionPage::OnTimeLineClicked() {
    // The list is built from m_timeLine, so the clicked button must be read first. Each line has
    // its own index, so switching back selects the format chosen there before.
    ReadControls();
    FillTimeFormatList();
    SetModified(TRUE);
}

void CVisOptionPage::OnTimeFormatChanged() {
    const LRESULT item = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TIME_FORMAT_LIST), CB_GETCURSEL, 0, 0);
    if (item == CB_ERR)
        return;
    // Item 6 is format 6 on the absolute line and format 14 on the relative one.
    const int format = static_cast<int>(item) + m_timeLine * kFormatsPerTimeLine;
    m_formatIndex[m_timeLine] = format;
    // The other time line keeps its style but takes over the precision.
    int& other = m_formatIndex[1 - m_timeLine];
    // With absolute format 6 chosen and the relative one at 9, the other becomes (9 & ~3) | (6 &
    // 3) = 8 | 2 = 10. Bit 3 is kept, so each index stays within the range of its own line.
    other = (other & ~kPrecisionBits) | (format & kPrecisionBits);
    SetModified(TRUE);
}

void CVisOptionPage::OnPrimaryRule() {
    // Makes sure the kind passed on is the one now selected in the list.
    ReadControls();
    EditNameShortening(m_primary);
}

void CVisOptionPage::OnSecondaryRule() {
    ReadControls();
    EditNameShortening(m_secondary);
}

// Both buttons share the two rules: a rule belongs to the label kind, not to the header line. If
// both lines show the same kind, either button edits the same rule.
void CVisOptionPage::EditNameShortening(int kind) {
    vis::NameShortening* rule = nullptr;
    UINT title = 0;
    if (kind == vis::Settings::kLabelSymbol) {
        rule = &m_symbolRule;
        title = IDS_SHORTEN_SYMBOLIC_TITLE;
    } else if (kind == vis::Settings::kLabelName) {
        rule = &m_nameRule;
        title = IDS_SHORTEN_TECHNICAL_TITLE;
    } else {
        return;
    }
    // The dialog works on its own copy, so Cancel leaves the page's rule untouched. After OK the
    // new rule is in the page only, until SaveToSettings passes it to the group.
    CSignalNameShorteningDlg dialog(this, LoadText(title), *rule);
    if (dialog.DoModal() != IDOK)
        return;
    *rule = dialog.GetRule();
    SetModified(TRUE);
}

// A control of the template marks the place of the preview. Painting and invalidating both use
// this rectangle, so the cell follows the control if the template moves it.
CRect CVisOptionPage::GetPreviewRect() const {
    CRect rect;
    const HWND marker = ::GetDlgItem(m_hWnd, IDC_CAPTION_PREVIEW);
    if (!marker)
        return rect;
    ::GetWindowRect(marker, &rect);
    ScreenToClient(&rect);
    return rect;
}

void CVisOptionPage::OnPaint() {
    // Must be constructed even when nothing is drawn: it validates the update region, without
    // which WM_PAINT would keep coming.
    CPaintDC dc(this);
    if (!m_hWnd)
        return;
    // The lists are read directly, not through ReadControls, so painting changes no member.
    const int primary = Selected(m_hWnd, IDC_PRIMARY_LABEL, m_primary);
    const int secondary = Selected(m_hWnd, IDC_SECONDARY_LABEL, m_secondary);
    const std::vector<CString> fields = CaptionFields();
    auto field = [&](int kind) {
        // A kind without a caption field, such as "(none)", gives an empty text.
        return kind >= 0 && kind < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(kind)] : CString();
    };
    // The preview shows the names whole: no cutting, "..." at the end.
    const vis::NameShortening plain;
    COrvalenVisWnd::DrawSignalCaption(this, &dc, GetPreviewRect(), field(primary), plain, field(secondary), plain,
                                      false, false, false, false, 0, false, nullptr, 0);
}

BOOL CVisOptionPage::OnApply() {
    ReadControls();
    if (m_autoFormat && !m_autoColor && !m_autoLine && !m_autoMarker) {
        // Formatting with none of its kinds would do nothing.
        m_autoFormat = false;
        // The cleared flag must reach the check box first. UpdateControlStates and SaveToSettings
        // both read the controls again and would otherwise turn formatting back on.
        ShowMembers();
        UpdateControlStates();
    }
    // The group must hold the new values before the registry, the documents and the tool boxes are
    // dealt with below.
    SaveToSettings();
    if (COrvalenApp* app = GetOrvalenApp()) {
        Group().SaveToRegistry(app->Profile());
        app->UpdateAllDocuments(kSettingsChangedHint);
    }
    // The tool boxes that list flags and signals show labels and times.
    NotifyToolBoxes(kFlagsToolBox, nullptr, false);
    NotifyToolBoxes(kSignalsToolBox, nullptr, false);
    return CProgramSettingsPropertyPage::OnApply();
}
