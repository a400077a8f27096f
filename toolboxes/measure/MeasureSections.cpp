/*
 * Draws the bodies of the Measure box's sections and runs the check box below the values. A Draw
 * first fixes its height through rect.bottom, then gives up early if m_values lacks what it shows.
 * Otherwise a BodyPainter writes the cursor labels and row labels, and the column width it returns
 * is handed back with each value so that text and labels stay apart. The numbers and texts come
 * from the measure functions; the painter only places them and passes the right click on to
 * DrawValueText. The check box state lives in one static flag, loaded when the control is created
 * and saved on a click.
 */
#include "toolboxes/measure/MeasureSections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/COrvalenDoc.h"
#include "document/Flag.h"
#include "document/Signal.h"
#include "foundation/StringTable.h"
#include "foundation/TimeText.h"
#include "foundation/gui/FitTextToDCWidth.h"
#include "foundation/gui/TextWidths.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"

namespace {

// CreateControls reads and OnCommand writes under this pair of names; changing either one loses
// the setting users have already saved.
constexpr wchar_t kSettingsSection[] = L"Settings";
constexpr wchar_t kDrawMeasureValuesValue[] = L"DrawMeasureValues";
constexpr int kColumnGap = 15;  // pixels after the widest label of a column
constexpr COLORREF kWhite = RGB(255, 255, 255);
// The blanks form a coloured margin around the letter, since the labels are drawn with an opaque
// background. CursorLabels passes a fixed length of 3, so a label of another length needs a change
// there too.
constexpr const wchar_t* kCursorLabelR = L" R ";
constexpr const wchar_t* kCursorLabelB = L" B ";

// Measures in the font selected into dc at the moment of the call, so select the font the text
// will be drawn in first.
int TextWidth(CDC* dc, const std::wstring& text) {
    return dc->GetTextExtent(text.c_str(), static_cast<int>(text.size())).cx;
}

// The drawing of one section body: labels at the left, values at the right.
class BodyPainter {
public:
    // Lives for one Draw and owns neither the device context nor the fonts. No font is selected
    // here: SignalLine, which runs before CursorLabels, draws in whatever font the caller left in
    // dc.
    BodyPainter(CMeasureSection& section, CDC* dc, const CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
                std::optional<CPoint> rightClick)
        : m_section(section), m_dc(dc), m_rect(rect), m_lineHeight(lineHeight), m_font(font), m_bold(boldFont),
          m_rightClick(rightClick) {}

    // The cursor labels " R " and " B " on two lines from y, the earlier
    // cursor first; the label column's width (0 without cursors). The
    // cursors' lines go to yR and yB (unchanged for a missing one).
    int CursorLabels(const measure::CursorValues& values, int y, int& yR, int& yB) {
        // With R at 500 and B at 200 this is false: B goes to y and R one line lower. Equal times
        // also put B on top.
        const bool rFirst = measure::IsRFirst(values);
        int width = 0;
        // Kept because the labels are drawn in white; without putting it back, the values and row
        // labels that follow would be white too.
        const COLORREF text = m_dc->GetTextColor();
        m_dc->SelectObject(m_bold);
        m_dc->SetBkMode(OPAQUE);
        m_dc->SetTextColor(kWhite);
        // Both labels share one column, so the wider of the two sets its width.
        auto label = [&](const wchar_t* name, COLORREF back, int at) {
            m_dc->SetBkColor(back);
            m_dc->TextOut(m_rect.left, at, name, 3);
            width = std::max(width, m_dc->GetTextExtent(name, 3).cx + kColumnGap);
        };
        if (values.cursorR != nullptr) {
            yR = rFirst ? y : y + m_lineHeight;
            label(kCursorLabelR, doc::kRedCursorColor, yR);
        }
        if (values.cursorB != nullptr) {
            // A lone B takes the first line. The test for a missing R is needed because rFirst is
            // also false in that case, as it is when B is earlier.
            yB = (values.cursorR == nullptr || !rFirst) ? y : y + m_lineHeight;
            label(kCursorLabelB, doc::kBlueCursorColor, yB);
        }
        // Everything after the labels is measured and drawn in the normal font. The background
        // must go back to the dialog colour as well: the mode stays OPAQUE, so later text would
        // otherwise stand on the colour of the last cursor label.
        m_dc->SelectObject(m_font);
        m_dc->SetBkColor(::GetSysColor(COLOR_BTNFACE));
        m_dc->SetTextColor(text);
        return width;
    }

    // Row labels from the string table on lines from y; their column's width.
    int RowLabels(const std::vector<UINT>& ids, int y) {
        // Lines advance by exactly one line height, and callers place the matching values at y, y
        // + h and so on; the two must keep the same step.
        int width = 0;
        for (UINT id : ids) {
            const std::wstring label = LoadWString(id);
            m_dc->TextOut(m_rect.left, y, label.c_str(), static_cast<int>(label.size()));
            width = std::max(width, TextWidth(m_dc, label) + kColumnGap);
            y += m_lineHeight;
        }
        return width;
    }

    // A value at the right edge, shortened with an ellipsis to the space
    // right of the label column; the full text is what a copy takes.
    void ShortenedValue(const std::wstring& text, int y, int column) {
        // The copy is cut to fit while text stays whole for copying. With a rect from 10 to 210
        // and a column of 40, the value gets 210 - 50 = 160 pixels, and the returned width then
        // sets it flush with the right edge.
        std::wstring shortened = text;
        const int width = FitWStringToDCWidth(shortened, m_dc, m_rect.right - (m_rect.left + column), false, false);
        m_section.DrawValueText(m_dc, m_rect.right - width, y, shortened, std::nullopt, m_rightClick, &text);
    }

    // A value at the right edge, not shortened, but never into the label column.
    void Value(const std::wstring& text, int y, int column) {
        // With a rect from 10 to 210 and a column of 40, a text 60 wide starts at 150. One 180
        // wide would start at 30, so it is held at 50 and runs past the right edge instead of over
        // the label.
        const int x = std::max(m_rect.left + column, m_rect.right - TextWidth(m_dc, text));
        m_section.DrawValueText(m_dc, x, y, text, std::nullopt, m_rightClick, nullptr);
    }

    // "Signal:" and the current signal's primary header text at the top.
    void SignalLine(doc::Signal& signal) {
        const std::wstring label = LoadWString(IDS_MEASURE_SIGNAL);
        m_dc->TextOut(m_rect.left, m_rect.top, label.c_str(), static_cast<int>(label.size()));
        // Here column is an x position that already includes m_rect.left, unlike the column
        // parameter of the value methods, which is a width counted from that edge.
        const int column = m_rect.left + TextWidth(m_dc, label) + kColumnGap;
        const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
        const std::wstring full = settings.GetHeaderText(signal, true);
        const CString shortened = settings.GetShortHeaderText(signal, true, m_dc, m_rect.right - column);
        const std::wstring text = shortened.GetString();
        // The header is drawn in its short form, but the full one goes along as the last argument,
        // as in ShortenedValue.
        const int x = std::max(column, m_rect.right - TextWidth(m_dc, text));
        m_section.DrawValueText(m_dc, x, m_rect.top, text, std::nullopt, m_rightClick, &full);
    }

private:
    CMeasureSection& m_section;
    CDC* m_dc;
    CRect m_rect;
    int m_lineHeight;
    CFont* m_font;
    CFont* m_bold;
    std::optional<CPoint> m_rightClick;
};

// Takes the flag by reference, so the cursor must exist; Draw calls it only after
// hasTimeDifference has shown that both do.
measure::CountCursor CountOf(const doc::Flag& cursor, const measure::CursorSample& sample) {
    return {cursor.GetTime(), sample.index, sample.exact};
}

// NAN stands for "no number", whether the lookup fails or leaves the value untouched;
// MeasureValueChange turns it into the not available text.
double ValueAt(doc::Signal& signal, std::int64_t index) {
    double value = NAN;
    if (!signal.GetSampleAtIndex(index, nullptr, nullptr, &value, nullptr))
        return NAN;
    return value;
}

}  // namespace

// --- Time ---------------------------------------------------------------------

CTimeMeasureSection::CTimeMeasureSection(std::wstring* copyText)
    : CMeasureSection(IDS_MEASURE_TIME, L"TimeMeasureSection", copyText) {}

// Two cursor lines, then the difference and the frequency.
int CTimeMeasureSection::BodyHeight(int lineHeight) const { return 4 * lineHeight + 3; }

// Adds up the same parts as a cursor line in Draw: bold label, gap, then a time in the normal
// font. Time 0 serves as the sample text for the current format.
int CTimeMeasureSection::BodyWidth(CDC& dc, CFont* font, CFont* boldFont) const {
    vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    const CString time = FormatTimeNs(0, settings.GetTimeFormatPattern(0).c_str(), 0, false, false).c_str();
    const CString label = kCursorLabelR;
    return WidestTextWidth(dc, boldFont, {&label, 1}) + kColumnGap + WidestTextWidth(dc, font, {&time, 1}, true);
}

void CTimeMeasureSection::Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
                               std::optional<CPoint> rightClick) {
    const int top = rect.top;
    const int h = lineHeight;
    // Set before the early return, so the section takes the same height with or without a
    // document.
    rect.bottom = top + BodyHeight(h);
    if (m_values == nullptr || m_values->document == nullptr)
        return;
    const measure::CursorValues& values = *m_values;
    const doc::Document& document = *values.document;
    dc->SetBkMode(OPAQUE);
    BodyPainter painter(*this, dc, rect, h, font, boldFont, rightClick);
    int yR = top;
    int yB = top;
    const int cursorColumn = painter.CursorLabels(values, top, yR, yB);
    if (values.cursorR != nullptr)
        painter.ShortenedValue(document.Format(values.cursorR->GetTime(), 1, false), yR, cursorColumn);
    if (values.cursorB != nullptr)
        painter.ShortenedValue(document.Format(values.cursorB->GetTime(), 1, false), yB, cursorColumn);
    // Set only when both cursors exist; with one cursor the body ends after its line.
    if (!values.hasTimeDifference)
        return;
    // Two cursor lines and a gap of 3 pixels. With h = 16 the rows start at 35 and 51 and end at
    // 67, which is what BodyHeight gives; a new row or gap must be added in both places.
    const int y3 = top + 2 * h + 3;
    const int rowColumn = painter.RowLabels({IDS_MEASURE_DIFFERENCE, IDS_MEASURE_FREQUENCY}, y3);
    painter.ShortenedValue(document.FormatTimeSpan(values.timeDifference, 1), y3, rowColumn);
    painter.Value(measure::FrequencyText(values.timeDifference), y3 + h, rowColumn);
}

// --- Samples ------------------------------------------------------------------

CRecordMeasureSection::CRecordMeasureSection(std::wstring* copyText)
    : CMeasureSection(IDS_MEASURE_SAMPLES, L"RecordMeasureSection", copyText) {}

// The signal line, two cursor lines, then count, rate and duration.
int CRecordMeasureSection::BodyHeight(int lineHeight) const { return 6 * (lineHeight + 1); }

void CRecordMeasureSection::Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
                                 std::optional<CPoint> rightClick) {
    const int top = rect.top;
    const int h = lineHeight;
    // With h = 16 this is 102 pixels: the cursor lines start at 19, the rows at 54, and the third
    // row ends at 54 + 48 = 102. The two gaps of 3 pixels are the 6 extra pixels in BodyHeight.
    rect.bottom = top + BodyHeight(h);
    if (m_values == nullptr || m_values->signal == nullptr)
        return;
    const measure::CursorValues& values = *m_values;
    doc::Signal& signal = *values.signal;
    dc->SetBkMode(OPAQUE);
    BodyPainter painter(*this, dc, rect, h, font, boldFont, rightClick);
    painter.SignalLine(signal);
    const int y1 = top + h + 3;
    int yR = y1;
    int yB = y1;
    const int cursorColumn = painter.CursorLabels(values, y1, yR, yB);
    // An index of -1, a cursor with no sample, comes out as the not available text rather than as
    // a number.
    if (values.cursorR != nullptr)
        painter.Value(measure::GroupedNumberText(values.atR.index), yR, cursorColumn);
    if (values.cursorB != nullptr)
        painter.Value(measure::GroupedNumberText(values.atB.index), yB, cursorColumn);
    // Also guards the dereferencing of both cursors below.
    if (!values.hasTimeDifference)
        return;
    const int y3 = top + 3 * h + 6;
    const int rowColumn =
        painter.RowLabels({IDS_MEASURE_COUNT, IDS_MEASURE_RATE, IDS_MEASURE_DURATION}, y3);
    const measure::SampleSpanTexts span =
        measure::MeasureSampleSpan(CountOf(*values.cursorR, values.atR), CountOf(*values.cursorB, values.atB),
                                   signal.GetStartTime(), signal.GetSampleCount());
    painter.Value(span.count, y3, rowColumn);
    // Rate and duration stay empty when both cursors lie off the same end of the signal; their
    // labels remain with nothing beside them.
    if (!span.rate.empty())
        painter.Value(span.rate, y3 + h, rowColumn);
    if (!span.duration.empty())
        painter.Value(span.duration, y3 + 2 * h, rowColumn);
}

// Takes the wider of the two kinds of line, each as label column plus value. The signal line is
// left out, as its header text is shortened to whatever room there is.
int CRecordMeasureSection::BodyWidth(CDC& dc, CFont* font, CFont* boldFont) const {
    // Typical values; a wider one overflows into its label's column, as
    // values of this section do.
    constexpr std::int64_t kLargestIndex = 9999999;
    constexpr double kLargestRate = 9999.9;
    const CString label = kCursorLabelR;
    const CString index = measure::GroupedNumberText(kLargestIndex).c_str();
    const int cursorLines = WidestTextWidth(dc, boldFont, {&label, 1}) + kColumnGap +
                            WidestTextWidth(dc, font, {&index, 1}, true);
    const std::vector<CString> rowLabels = {LoadText(IDS_MEASURE_COUNT), LoadText(IDS_MEASURE_RATE),
                                            LoadText(IDS_MEASURE_DURATION)};
    const std::vector<CString> values = {index,
                                         measure::FormatResource(IDS_MEASURE_RATE_FORMAT, kLargestRate).c_str(),
                                         measure::FormatResource(IDS_MEASURE_DURATION_FORMAT, kLargestRate).c_str()};
    const int rowLines = WidestTextWidth(dc, font, rowLabels) + kColumnGap + WidestTextWidth(dc, font, values, true);
    return std::max(cursorLines, rowLines);
}

// --- Values -------------------------------------------------------------------

CValueMeasureSection::CValueMeasureSection(std::wstring* copyText)
    : CMeasureSection(IDS_MEASURE_VALUES, L"ValueMeasureSection", copyText) {}

// The signal line, two cursor lines, difference, slope and the check box.
int CValueMeasureSection::BodyHeight(int lineHeight) const { return 6 * (lineHeight + 2); }

void CValueMeasureSection::Draw(CDC* dc, CRect& rect, int lineHeight, CFont* font, CFont* boldFont,
                                std::optional<CPoint> rightClick) {
    const int top = rect.top;
    const int h = lineHeight;
    rect.bottom = top + BodyHeight(h);
    const bool hasSignal = m_values != nullptr && m_values->signal != nullptr;
    // The check box is a child window, not part of the painting, so each Draw must move it to the
    // body's last line. This comes before the early return because a section without a signal must
    // also hide it. SW_SHOWNA shows it without activating it.
    if (m_checkBox.GetSafeHwnd()) {
        m_checkBox.MoveWindow(rect.left, rect.bottom - h - 2, rect.Width(), h + 2);
        m_checkBox.ShowWindow(hasSignal ? SW_SHOWNA : SW_HIDE);
    }
    if (!hasSignal)
        return;
    const measure::CursorValues& values = *m_values;
    doc::Signal& signal = *values.signal;
    dc->SetBkMode(OPAQUE);
    BodyPainter painter(*this, dc, rect, h, font, boldFont, rightClick);
    painter.SignalLine(signal);
    const int y1 = top + h + 3;
    int yR = y1;
    int yB = y1;
    const int cursorColumn = painter.CursorLabels(values, y1, yR, yB);
    // Without a sample the line stays blank beside its label, although valueText would hold the
    // not available text.
    if (values.cursorR != nullptr && values.atR.index != -1)
        painter.ShortenedValue(values.atR.valueText, yR, cursorColumn);
    if (values.cursorB != nullptr && values.atB.index != -1)
        painter.ShortenedValue(values.atB.valueText, yB, cursorColumn);
    if (!values.hasTimeDifference)
        return;
    const int y3 = top + 3 * h + 6;
    const int rowColumn = painter.RowLabels({IDS_MEASURE_DIFFERENCE, IDS_MEASURE_SLOPE}, y3);
    // The row labels are already drawn at this point; a difference needs a sample at both cursors.
    if (values.atR.index == -1 || values.atB.index == -1)
        return;
    // Reads the numbers afresh by index, since the cursor samples carry their values only as text.
    const measure::ValueChangeTexts change =
        measure::MeasureValueChange(values.atR.index, ValueAt(signal, values.atR.index), values.atB.index,
                                    ValueAt(signal, values.atB.index), values.timeDifference);
    painter.Value(change.difference, y3, rowColumn);
    painter.Value(change.slope, y3 + h, rowColumn);
}

// Created hidden and with an empty rectangle; Draw gives it its place and shows it. If creation
// fails, the window handle stays null, and Draw and HideControls then skip the control.
void CValueMeasureSection::CreateControls(CWnd* parent, CFont* font) {
    const std::wstring text = LoadWString(IDS_MEASURE_REFERENCE_LINES);
    if (!m_checkBox.Create(text.c_str(), WS_CHILD | BS_AUTOCHECKBOX, CRect(), parent, kCheckBoxId))
        return;
    m_checkBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), FALSE);
    // The present flag is the default, so a missing registry entry leaves it unchanged.
    if (CWinApp* app = AfxGetApp())
        s_drawMeasureValues =
            app->GetProfileInt(kSettingsSection, kDrawMeasureValuesValue, s_drawMeasureValues ? 1 : 0) != 0;
    m_checkBox.SetCheck(s_drawMeasureValues ? BST_CHECKED : BST_UNCHECKED);
}

// The control would stay on screen while the body is not drawn; the next Draw with a signal shows
// it again.
void CValueMeasureSection::HideControls() {
    if (m_checkBox.GetSafeHwnd())
        m_checkBox.ShowWindow(SW_HIDE);
}

bool CValueMeasureSection::OnCommand(WPARAM wParam, LPARAM) {
    // Other commands return false, which tells the caller they were not handled here.
    if (LOWORD(wParam) != kCheckBoxId || HIWORD(wParam) != BN_CLICKED)
        return false;
    // An automatic check box has already switched when BN_CLICKED arrives, so GetCheck gives the
    // new state. The flag is set before the views are told to update, so that a redraw finds the
    // new value.
    s_drawMeasureValues = m_checkBox.GetCheck() == BST_CHECKED;
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return true;
    app->WriteProfileInt(kSettingsSection, kDrawMeasureValuesValue, s_drawMeasureValues ? 1 : 0);
    // Every open document's views redraw their flags and cursors.
    POSITION templates = app->GetFirstDocTemplatePosition();
    // GetNextDocTemplate and GetNextDoc advance the position they are given and set it to null
    // after the last entry, which ends each loop. The null sender means that no view is left out.
    while (templates) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(templates);
        POSITION documents = docTemplate->GetFirstDocPosition();
        while (documents)
            docTemplate->GetNextDoc(documents)->UpdateAllViews(nullptr, kHintFlags, nullptr);
    }
    return true;
}
