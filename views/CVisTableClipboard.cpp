// The table pane's copies to the clipboard: one cell, one row, and the
// selected columns between two times as tab-separated lines, which a
// spreadsheet reads back into the table's rows and columns.
#include <algorithm>
#include <string>

#include "document/COrvalenDoc.h"
#include "foundation/gui/ClipboardText.h"
#include "resources/resource.h"
#include "services/app/ProgramSettings.h"
#include "views/CVisTable.h"
#include "views/TableSignals.h"

// Each copy builds small row tables with BuildCopyTable, turns their cells into tab-separated
// fields through AppendField and hands the finished string to CopyToClipboard. A cell or a row
// needs one table around its time, while BuildCopyText walks a range in chunks between two times
// chosen by its callers. The three values here are static, so every pane shares them:
// ReadCopyOptions loads the two switches, the menu commands flip and store them, and the range
// copy reads them each time it runs.
bool CVisTable::s_copyWithHeader = true;
bool CVisTable::s_copyWithTime = true;
int CVisTable::s_copyLimit = CVisTable::kCopyLimit;

namespace {

constexpr wchar_t kSettingsSection[] = L"Settings";
constexpr wchar_t kHeaderOption[] = L"CopyWithTableHeaderEnabled";
constexpr wchar_t kTimeOption[] = L"CopyWithTimeAxisEnabled";
constexpr int kCopyChunk = 1000;  // rows built at a time

// A missing entry reads as 1 and any nonzero value as on, so an option stays on until a 0 is
// stored; without an application object it is on as well.
bool ReadOption(const wchar_t* entry) {
    CWinApp* app = AfxGetApp();
    return app == nullptr || app->GetProfileInt(kSettingsSection, entry, 1) != 0;
}

void WriteOption(const wchar_t* entry, bool on) {
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSettingsSection, entry, on ? 1 : 0);
}

// Appends a field as spreadsheets read tab-separated text: one that holds a
// tab, a line break or a double quote goes in double quotes with its quotes
// doubled, so that it stays one field of one line; any other as it is. As
// everything a CString takes, the field ends at a zero character.
void AppendField(CString& text, const std::wstring& field) {
    // The first pass only looks for a character that forces quoting, so a plain field is appended
    // in one piece below.
    const wchar_t* c = field.c_str();
    // The four lie at or below the double quote: most characters take one comparison.
    while (*c != 0 && (*c > L'"' || (*c != L'\t' && *c != L'\n' && *c != L'\r' && *c != L'"')))
        ++c;
    if (*c == 0) {
        text += field.c_str();
        return;
    }
    // Example: a"b becomes "a""b", the inner quote doubled and one quote added at each end.
    text.AppendChar(L'"');
    for (c = field.c_str(); *c != 0; ++c) {
        if (*c == L'"')
            text.AppendChar(L'"');
        text.AppendChar(*c);
    }
    text.AppendChar(L'"');
}

// The texts of one row by column (the oldest cell where a column has several).
std::vector<std::wstring> RowTexts(const CVisTable::CTable::Row& row, std::size_t columns) {
    // The result is indexed by the signal's place in the document's list, so columns must be the
    // count of all signals, hidden ones included. A signal without a cell in the row keeps an
    // empty text, and a cell whose column lies outside the list is skipped.
    std::vector<std::wstring> texts(columns);
    for (const CVisTable::CTable::Cell& cell : row.cells)
        if (cell.column >= 0 && static_cast<std::size_t>(cell.column) < columns)
            texts[static_cast<std::size_t>(cell.column)] = cell.text;  // newest first: the oldest stays
    return texts;
}

}  // namespace

int CVisTable::SetCopyLimit(int limit) {
    const int previous = s_copyLimit;
    s_copyLimit = limit;
    return previous;
}

void CVisTable::ReadCopyOptions() {
    s_copyWithHeader = ReadOption(kHeaderOption);
    s_copyWithTime = ReadOption(kTimeOption);
}

// Flags are left out of every copy table. Without a document the table is empty but still carries
// the start time, so callers can search it without a check of their own.
CVisTable::CTable CVisTable::BuildCopyTable(std::int64_t start, int rows, bool blankUnselected) const {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return CTable(nullptr, start, rows, false, blankUnselected);
    vis::DocumentTableSource source(*document);
    // The table is constructed directly in the caller's object, which matters because it holds an
    // iterator into its own map. The local source only has to last until the constructor returns.
    return CTable(&source, start, rows, false, blankUnselected);
}

void CVisTable::CopyCell(std::int64_t time, int column) {
    const CTable table = BuildCopyTable(time, 1, false);
    CString text;
    // The table may hold neighbouring rows, so only an exact match of the time counts; otherwise
    // the text stays empty.
    const auto row = table.GetRows().find(time);
    if (row != table.GetRows().end())
        for (const CTable::Cell& cell : row->second.cells)
            if (cell.column == column) {
                AppendField(text, cell.text);
                break;
            }
    CopyToClipboard(text);
}

void CVisTable::CopyRow(std::int64_t time) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    const auto& signals = document->GetSignals();
    const CTable table = BuildCopyTable(time, 1, false);
    const auto row = table.GetRows().find(time);
    // With no row at this time, a list of empty texts of the same size keeps the indexing below
    // valid and the line complete: three visible signals still give the time and three tabs.
    const std::vector<std::wstring> texts =
        row != table.GetRows().end() ? RowTexts(row->second, signals.size()) : std::vector<std::wstring>(signals.size());
    CString line(document->Format(time, doc::Document::kRound, false).c_str());
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i]->IsVisible()) {
            line += L"\t";
            AppendField(line, texts[i]);
        }
    CopyToClipboard(line);
}

// Returns document indexes in document order, which fixes the column order of header and rows
// alike. The document must not be null; BuildCopyText checks that first.
std::vector<int> CVisTable::CopyColumns() const {
    std::vector<int> columns;
    const auto& signals = GetDocument()->GetSignals();
    for (std::size_t i = 0; i < signals.size(); ++i)
        if (signals[i]->IsVisible() && signals[i]->IsSelected())
            columns.push_back(static_cast<int>(i));
    return columns;
}

CString CVisTable::BuildCopyHeader(const std::vector<int>& columns) const {
    const vis::Settings& settings = app::ProgramSettings::Instance()->GetVisSettings();
    const auto& signals = GetDocument()->GetSignals();
    CString header;
    // The time caption brings its own tab and the loop puts tabs only between signals, the same
    // pattern as the data lines: time and two signals make three fields and two tabs.
    if (s_copyWithTime && !columns.empty()) {
        header.LoadString(IDS_TABLE_TIME);
        header += L"\t";
    }
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0)
            header += L"\t";
        AppendField(header, settings.GetHeaderTextAndRule(*signals[static_cast<std::size_t>(columns[i])], true).text);
    }
    return header;
}

CString CVisTable::BuildCopyText(std::int64_t from, std::int64_t to) {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return CString();
    const std::vector<int> columns = CopyColumns();
    if (columns.empty())
        return CString();
    const std::size_t count = document->GetSignals().size();
    CString text;
    if (s_copyWithHeader)
        text = BuildCopyHeader(columns) + L"\n";
    // last is the time of the newest row already handled. Starting one below from lets a row
    // exactly at from through: with from 5000, last is 4999 and the first chunk starts at 5000.
    std::int64_t last = from - 1;
    for (;;) {
        const CTable chunk = BuildCopyTable(last + 1, kCopyChunk, true);
        bool added = false;
        for (const auto& [time, row] : chunk.GetRows()) {
            // Rows come in ascending time, so the first one past to ends the whole copy.
            if (time > to)
                return text;
            // A chunk also holds rows before its start, which an earlier chunk has written or
            // which lie before from.
            if (time <= last)
                continue;
            last = time;
            added = true;
            if (s_copyWithTime) {
                text += document->Format(time, doc::Document::kRound, false).c_str();
                text += L"\t";
            }
            const std::vector<std::wstring> texts = RowTexts(row, count);
            for (std::size_t i = 0; i < columns.size(); ++i) {
                if (i > 0)
                    text += L"\t";
                AppendField(text, texts[static_cast<std::size_t>(columns[i])]);
            }
            text += L"\n";
            // Tested after a complete line, so the text is never cut inside a row and may pass the
            // limit by part of that line. The shortened text is still returned, and the callers
            // copy it.
            if (text.GetLength() > s_copyLimit) {
                CString message;
                message.LoadString(IDS_TABLE_COPY_TOO_LARGE);
                AfxMessageBox(message, MB_ICONWARNING);
                return text;
            }
        }
        // A chunk without a newer row means the table's end; without this test the loop would
        // build the same chunk forever.
        if (!added)
            return text;
    }
}

void CVisTable::OnCopySelectedColumns() {
    COrvalenDoc* document = GetDocument();
    // The range is the whole document, whatever scroll range the pane shows.
    if (document != nullptr)
        CopyToClipboard(BuildCopyText(document->GetStartTime(), document->GetEndTime()));
}

void CVisTable::OnCopyCursorRange() {
    COrvalenDoc* document = GetDocument();
    if (document == nullptr)
        return;
    const doc::FlagList& flags = document->GetFlagList();
    if (flags.m_redCursor == nullptr || flags.m_blueCursor == nullptr)
        return;
    const std::int64_t red = flags.m_redCursor->GetTime();
    const std::int64_t blue = flags.m_blueCursor->GetTime();
    // The cursors may stand in either order: red at 900 and blue at 300 copy the rows from 300 to
    // 900.
    CopyToClipboard(BuildCopyText(std::min(red, blue), std::max(red, blue)));
}

void CVisTable::OnUpdateCopyCursorRange(CCmdUI* ui) {
    COrvalenDoc* document = GetDocument();
    ui->Enable(document != nullptr && document->GetFlagList().m_redCursor != nullptr &&
               document->GetFlagList().m_blueCursor != nullptr);
}

void CVisTable::OnCopyOption(UINT id) {
    bool& option = id == kCmdCopyWithHeader ? s_copyWithHeader : s_copyWithTime;
    option = !option;
    // Stored at once, because the next pane's constructor reads both options again and would
    // otherwise undo the change for all panes.
    WriteOption(id == kCmdCopyWithHeader ? kHeaderOption : kTimeOption, option);
}

void CVisTable::OnUpdateCopyOption(CCmdUI* ui) {
    ui->SetCheck((ui->m_nID == kCmdCopyWithHeader ? s_copyWithHeader : s_copyWithTime) ? 1 : 0);
}

void CVisTable::CopyCurrentCell() {
    // The current row's own time: a row number could name a row nobody chose.
    COrvalenDoc* document = GetDocument();
    if (document == nullptr || !m_currentTime || document->GetCurrentIndex() < 0)
        return;
    // If the current signal has no sample at exactly this row's time, the copied text is empty.
    CopyCell(*m_currentTime, document->GetCurrentIndex());
}
