// The "Edit" class's window procedure.
#include "platform/controls/edit.h"

#include "platform/controls/internal/control.h"
#include "platform/controls/internal/editmodel.h"
#include "platform/controls/internal/registration.h"

#include <algorithm>
#include <cwctype>

using namespace platform::controls;

namespace {

// Before EM_LIMITTEXT, and what EM_LIMITTEXT 0 gives.
constexpr std::size_t kDefaultLimit = 32767;
// EM_LIMITTEXT with 0 asks for the largest limit, and these two are what it then stores for the
// two kinds of edit.
constexpr std::size_t kLargestSingleLineLimit = 0x7FFFFFFE;
constexpr std::size_t kLargestMultiLineLimit = 0xFFFFFFFF;
constexpr int kDefaultMargin = 1;  // pixels
constexpr int kWheelLines = 3;

// The state of one edit control. Positions are indices into text in wchar_t units, from 0 to
// text.size(). lines is derived from text, the width, the margins and the font, so each of these
// changes must be followed by Changed, which lays the text out again; until then lines may point
// past the text. Input goes through ReplaceSelection, caret movement through Select, and Paint
// draws from what they leave here. Several functions index lines without a test, so it must hold
// at least one entry, even for empty text.
struct Edit {
    std::wstring text;
    std::size_t anchor = 0;  // the fixed end of the selection
    std::size_t caret = 0;   // the moving end
    // Holds for what ReplaceSelection inserts; text given by WM_SETTEXT or at creation is not cut.
    std::size_t limit = kDefaultLimit;
    int marginLeft = kDefaultMargin;
    int marginRight = kDefaultMargin;
    int scrollX = 0;         // pixels scrolled to the left
    // First line shown in a multi-line edit; kept within range by SetFirstLine.
    std::size_t firstLine = 0;
    bool modified = false;
    bool focused = false;
    // True while the mouse button is held and a drag extends the selection.
    bool tracking = false;
    // The grey hint drawn in place of empty text; not part of the text.
    std::wstring cue;
    bool cueWhenFocused = false;
    HFONT font = nullptr;
    std::vector<EditLine> lines;
    // One step of undo.
    std::wstring undoText;
    // The caret before the last undoable change. Undo clamps it to the restored text.
    std::size_t undoCaret = 0;
    bool canUndo = false;

    // The anchor may lie after the caret, as when selecting to the left, so code that needs a
    // range takes these two instead of the fields.
    std::size_t SelStart() const { return std::min(anchor, caret); }
    std::size_t SelEnd() const { return std::max(anchor, caret); }
};

bool IsMultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }
bool IsReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

// A screen-compatible context with the edit's font, for measuring.
class MeasureDc {
public:
    // dc_ is declared before old_ and so is initialised first, which selecting the font into it
    // depends on.
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)), old_(SelectObject(dc_, FontOrDefault(font))) {}
    ~MeasureDc() {
        // The old object goes back first, so that the edit's font is no longer selected in the
        // context when that is deleted.
        SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// Width in pixels of a piece of the text. A start beyond the end gives 0 and a count that is too
// long is cut, so callers need not check either.
int Width(HDC dc, const std::wstring& text, std::size_t start, std::size_t count) {
    if (count == 0 || start >= text.size())
        return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str() + start, static_cast<int>(std::min(count, text.size() - start)), &size);
    return size.cx;
}

// The rectangle the text is laid out in: the client area less the margins.
RECT FormatRect(HWND hwnd, const Edit& e) {
    RECT r = ClientRectOf(hwnd);
    r.left += e.marginLeft;
    // Margins wider than the window give an empty rectangle, not one with its right edge before
    // its left.
    r.right = std::max(r.left, r.right - e.marginRight);
    return r;
}

// Rebuilds lines from the text. A single-line edit is one line over the whole text. A multi-line
// edit wraps at the width of the format rectangle, unless ES_AUTOHSCROLL asks for long lines,
// which passes 0. The width is kept at 1 or more so that a very narrow window is not mistaken for
// that case.
void LayOut(HWND hwnd, Edit& e) {
    if (!IsMultiLine(hwnd)) {
        e.lines = {EditLine{0, e.text.size()}};
        return;
    }
    MeasureDc m(e.font);
    const RECT r = FormatRect(hwnd, e);
    const int wrap = (StyleOf(hwnd) & ES_AUTOHSCROLL) ? 0 : std::max<int>(r.right - r.left, 1);
    e.lines = LayOutLines(e.text, wrap, [&](std::size_t s, std::size_t n) { return Width(m.dc(), e.text, s, n); });
}

// Counts whole rows: 100 pixels at a line height of 16 give 6. The result is at least 1, so paging
// and scrolling still move in an edit lower than one line.
int VisibleLines(HWND hwnd, const Edit& e) {
    const RECT r = ClientRectOf(hwnd);
    return std::max(1, static_cast<int>(r.bottom - r.top) / LineHeightOf(e.font));
}

// Left edge of a line's text in client coordinates.
int LineOrigin(HWND hwnd, const Edit& e, HDC dc, const EditLine& line) {
    const RECT r = FormatRect(hwnd, e);
    const int width = Width(dc, e.text, line.start, line.length);
    const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    const int room = r.right - r.left;
    // Alignment applies only to a line with room to spare. In a room of 100, a centred line of 40
    // starts 30 from the left; a line of 150 starts at the left edge less scrollX, whatever the
    // style.
    if (width < room) {
        if (align == ES_RIGHT)
            return r.right - width;
        if (align == ES_CENTER)
            return r.left + (room - width) / 2;
    }
    return r.left - e.scrollX;
}

int LineTop(HWND hwnd, const Edit& e, std::size_t line) {
    const int height = LineHeightOf(e.font);
    if (!IsMultiLine(hwnd)) {
        const RECT r = ClientRectOf(hwnd);
        return std::max(0, static_cast<int>(r.bottom - r.top - height) / 2);
    }
    return (static_cast<int>(line) - static_cast<int>(e.firstLine)) * height;
}

// Client position of the caret before the given character. It relies on lines matching the text.
POINT PositionOf(HWND hwnd, const Edit& e, std::size_t index) {
    MeasureDc m(e.font);
    const std::size_t line = LineOfIndex(e.lines, index);
    const EditLine& l = e.lines[line];
    // Limits the offset to the line's own characters. For a line starting at 10 with length 5,
    // index 16 lies in the line break, and 15 - 10 puts it at the end of the line.
    const std::size_t within = std::min(index, l.start + l.length) - std::min(index, l.start);
    return POINT{LineOrigin(hwnd, e, m.dc(), l) + Width(m.dc(), e.text, l.start, within), LineTop(hwnd, e, line)};
}

// The inverse of PositionOf: finds the character boundary nearest to a point. Points above or
// below the text are taken to the nearest line that exists, and points beside a line to its start
// or end.
std::size_t IndexFromPoint(HWND hwnd, const Edit& e, POINT p) {
    MeasureDc m(e.font);
    std::size_t line = 0;
    if (IsMultiLine(hwnd)) {
        const int height = LineHeightOf(e.font);
        // Division would round a small negative y to row 0. Row -1 names the line above the first
        // shown, so dragging above the window scrolls upwards.
        const int row = p.y < 0 ? -1 : p.y / height;
        line = static_cast<std::size_t>(std::clamp<long long>(static_cast<long long>(e.firstLine) + row, 0,
                                                              static_cast<long long>(e.lines.size()) - 1));
    }
    const EditLine& l = e.lines[line];
    const int origin = LineOrigin(hwnd, e, m.dc(), l);
    std::size_t best = l.start;
    int previous = origin;
    for (std::size_t i = 1; i <= l.length; ++i) {
        const int x = origin + Width(m.dc(), e.text, l.start, i);
        // The middle of each character decides. With characters 10 wide from 0, x = 5 is below 6
        // and gives index 0, while x = 6 gives index 1. Widths are measured from the start of the
        // line, as PositionOf does, so the two agree.
        if (p.x < (previous + x) / 2 + 1)
            return l.start + i - 1;
        previous = x;
        best = l.start + i;
    }
    return best;
}

void UpdateScrollBar(HWND hwnd, const Edit& e) {
    if (!IsMultiLine(hwnd) || !(StyleOf(hwnd) & WS_VSCROLL))
        return;
    // The range ends at the last line and the page is the visible rows, so the bar's last position
    // matches SetFirstLine's: with 50 lines and 10 visible both stop at 40. SIF_DISABLENOSCROLL
    // greys the bar out when everything fits, which keeps the text width unchanged.
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  static_cast<int>(e.lines.size()) - 1, static_cast<UINT>(VisibleLines(hwnd, e)),
                  static_cast<int>(e.firstLine), 0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Clamps the wanted line, so callers may pass values beyond either end. The scroll bar is updated
// even if the line stays the same, because the number of lines or the window's height may have
// changed.
void SetFirstLine(HWND hwnd, Edit& e, long long line) {
    const long long last = std::max<long long>(0, static_cast<long long>(e.lines.size()) - VisibleLines(hwnd, e));
    const auto first = static_cast<std::size_t>(std::clamp<long long>(line, 0, last));
    if (first != e.firstLine) {
        e.firstLine = first;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
    UpdateScrollBar(hwnd, e);
}

// Scrolls so that the caret shows.
void ScrollCaret(HWND hwnd, Edit& e) {
    if (IsMultiLine(hwnd)) {
        const auto line = static_cast<long long>(LineOfIndex(e.lines, e.caret));
        const int visible = VisibleLines(hwnd, e);
        if (line < static_cast<long long>(e.firstLine))
            SetFirstLine(hwnd, e, line);
        else if (line >= static_cast<long long>(e.firstLine) + visible)
            SetFirstLine(hwnd, e, line - visible + 1);
    }
    // Without ES_AUTOHSCROLL the text does not move sideways.
    if (!(StyleOf(hwnd) & ES_AUTOHSCROLL)) {
        e.scrollX = 0;
        return;
    }
    const RECT r = FormatRect(hwnd, e);
    const int x = PositionOf(hwnd, e, e.caret).x;
    const int room = r.right - r.left;
    // Scrolls a quarter of the width further than needed, so that typing at the edge does not
    // scroll at each character. With a room of 100 and the caret 5 past the right edge, scrollX
    // grows by 5 + 25.
    if (x < r.left)
        e.scrollX = std::max(0, e.scrollX - (r.left - x) - room / 4);
    else if (x > r.right)
        e.scrollX += x - r.right + room / 4;
    else
        return;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// A resized edit scrolls its text no further than its widest line needs:
// one that grew shows again what its narrower self had scrolled out of view.
void ShowMostText(HWND hwnd, Edit& e) {
    if (e.scrollX == 0)
        return;
    MeasureDc m(e.font);
    int widest = 0;
    for (const EditLine& line : e.lines)
        widest = std::max(widest, Width(m.dc(), e.text, line.start, line.length));
    const RECT r = FormatRect(hwnd, e);
    // The most that may be scrolled away: a widest line of 150 in a room of 120 leaves 30, and
    // text that fits leaves 0.
    const int most = std::max(0, widest - static_cast<int>(r.right - r.left));
    if (e.scrollX > most) {
        e.scrollX = most;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// To be called after a change to the text, font, margins or size. The order matters: LayOut first,
// as the others read lines; then SetFirstLine with the old value, which pulls it back if there are
// now fewer lines; then the caret is brought into view.
void Changed(HWND hwnd, Edit& e) {
    LayOut(hwnd, e);
    SetFirstLine(hwnd, e, static_cast<long long>(e.firstLine));
    ScrollCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Sets both ends of the selection, clamped to the text. It is the usual way to move the caret, as
// it also scrolls and repaints. If nothing changes it does neither, so repeated mouse moves over
// one character cost no painting.
void Select(HWND hwnd, Edit& e, std::size_t anchor, std::size_t caret) {
    anchor = std::min(anchor, e.text.size());
    caret = std::min(caret, e.text.size());
    // A caret never sits inside a line break.
    if (caret > 0 && caret < e.text.size() && e.text[caret - 1] == L'\r' && e.text[caret] == L'\n')
        --caret;
    if (anchor == e.anchor && caret == e.caret)
        return;
    e.anchor = anchor;
    e.caret = caret;
    ScrollCaret(hwnd, e);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// What typing or pasting may insert: line breaks only in multi-line edits,
// the case styles, ES_NUMBER's digits.
std::wstring Filter(HWND hwnd, std::wstring text) {
    const DWORD style = StyleOf(hwnd);
    if (!(style & ES_MULTILINE)) {
        // The text is cut at the first line break, not joined: two pasted lines leave just the
        // first.
        std::size_t lf = text.find_first_of(L"\r\n");
        if (lf != std::wstring::npos)
            text.resize(lf);
    }
    for (wchar_t& c : text) {
        if (style & ES_UPPERCASE)
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        else if (style & ES_LOWERCASE)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    }
    return text;
}

// Replaces the selection. Returns false when the edit is gone afterwards.
bool ReplaceSelection(HWND hwnd, Edit& e, std::wstring insert, bool undoable) {
    const std::size_t start = e.SelStart(), end = e.SelEnd();
    const std::size_t keep = e.text.size() - (end - start);
    bool truncated = false;
    // The selection does not count towards the limit, as it is about to go. With limit 10, 9
    // characters and 2 of them selected, 7 stay and at most 3 are inserted. Text set by the
    // program may already exceed the limit; then nothing is inserted.
    if (keep + insert.size() > e.limit) {
        insert.resize(e.limit > keep ? e.limit - keep : 0);
        truncated = true;
    }
    // Nothing to insert and nothing to delete: the undo step and the modified flag stay as they
    // are, and the parent hears at most that the limit was hit.
    if (insert.empty() && start == end) {
        if (truncated)
            return NotifyParent(hwnd, EN_MAXTEXT);
        return true;
    }
    if (undoable) {
        // Taken before the text changes. The whole text is stored, replacing the previous step.
        e.undoText = e.text;
        e.undoCaret = e.caret;
        e.canUndo = true;
    }
    e.text.replace(start, end - start, insert);
    e.anchor = e.caret = start + insert.size();
    e.modified = true;
    Changed(hwnd, e);
    // The text and layout are complete before the parent is told, as its handler may read or even
    // change the edit. If it destroys the edit, the remaining notifications are left out.
    if (!NotifyParent(hwnd, EN_UPDATE) || !NotifyParent(hwnd, EN_CHANGE))
        return false;
    if (truncated)
        return NotifyParent(hwnd, EN_MAXTEXT);
    return true;
}

// --- Clipboard ----------------------------------------------------------------

void Copy(HWND hwnd, const Edit& e) {
    // Without a selection the clipboard keeps its contents.
    if (e.SelStart() == e.SelEnd() || !OpenClipboard(hwnd))
        return;
    const std::wstring part = e.text.substr(e.SelStart(), e.SelEnd() - e.SelStart());
    // Must come before SetClipboardData: it frees the old contents and makes this window the
    // owner.
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(wchar_t))) {
        auto* chars = static_cast<wchar_t*>(GlobalLock(memory));
        std::copy(part.begin(), part.end(), chars);
        chars[part.size()] = L'\0';
        GlobalUnlock(memory);
        // Once the clipboard has accepted the memory it belongs to the system, so it is freed here
        // only after a failure.
        if (!SetClipboardData(CF_UNICODETEXT, memory))
            GlobalFree(memory);
    }
    CloseClipboard();
}

// Returns the clipboard's text up to its first null character, or an empty string if there is none
// or the clipboard cannot be opened. The handle stays the clipboard's property, so the text is
// copied before closing and the memory is not freed.
std::wstring ClipboardText(HWND hwnd) {
    std::wstring text;
    if (!OpenClipboard(hwnd))
        return text;
    if (HANDLE memory = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const wchar_t*>(GlobalLock(memory))) {
            text = chars;
            GlobalUnlock(memory);
        }
    }
    CloseClipboard();
    return text;
}

// --- Keys ---------------------------------------------------------------------

bool KeyDown(HWND hwnd, Edit& e, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    std::size_t caret = e.caret;
    const std::size_t line = LineOfIndex(e.lines, caret);
    switch (key) {
    case VK_LEFT:
        // Without Shift, an arrow first collapses a selection to the end it points at and moves no
        // further.
        if (!shift && e.anchor != e.caret)
            caret = e.SelStart();
        else if (control)
            caret = PreviousWordStart(e.text, caret);
        else if (caret > 0)
            caret -= (caret >= 2 && e.text[caret - 1] == L'\n' && e.text[caret - 2] == L'\r') ? 2 : 1;
        break;
    case VK_RIGHT:
        if (!shift && e.anchor != e.caret)
            caret = e.SelEnd();
        else if (control)
            caret = NextWordStart(e.text, caret);
        else if (caret < e.text.size())
            caret += (e.text[caret] == L'\r' && caret + 1 < e.text.size() && e.text[caret + 1] == L'\n') ? 2 : 1;
        break;
    case VK_HOME:
        caret = control ? 0 : e.lines[line].start;
        break;
    case VK_END:
        caret = control ? e.text.size() : e.lines[line].start + e.lines[line].length;
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
        if (!IsMultiLine(hwnd))
            return false;
        const int step = (key == VK_UP || key == VK_DOWN) ? 1 : VisibleLines(hwnd, e);
        const long long target = static_cast<long long>(line) + ((key == VK_UP || key == VK_PRIOR) ? -step : step);
        const auto to = static_cast<std::size_t>(std::clamp<long long>(target, 0, static_cast<long long>(e.lines.size()) - 1));
        // The x of the caret is kept and y is set to the target line's row, so the caret stays
        // near its column. In a shorter line IndexFromPoint gives the end of that line.
        POINT p = PositionOf(hwnd, e, caret);
        const long long rows = static_cast<long long>(to) - static_cast<long long>(e.firstLine);
        p.y = static_cast<int>(rows * LineHeightOf(e.font));
        if (to != line) {
            // Measured against the target line without scrolling it into view first.
            std::size_t saved = e.firstLine;
            caret = IndexFromPoint(hwnd, e, p);
            e.firstLine = saved;
        }
        break;
    }
    case VK_DELETE:
        if (IsReadOnly(hwnd))
            return true;
        // Shift+Delete cuts. Without a selection both calls do nothing.
        if (shift) {
            Copy(hwnd, e);
            ReplaceSelection(hwnd, e, L"", true);
            return true;
        }
        // With no selection, the next character is selected by moving the anchor, a line break as
        // a whole, and then deleted like any other selection. The caret stays put, so undo returns
        // to it.
        if (e.anchor == e.caret) {
            if (e.caret >= e.text.size())
                return true;
            std::size_t next = e.caret + ((e.text[e.caret] == L'\r' && e.caret + 1 < e.text.size() &&
                                           e.text[e.caret + 1] == L'\n') ? 2 : 1);
            e.anchor = next;
        }
        ReplaceSelection(hwnd, e, L"", true);
        return true;
    case VK_INSERT:
        if (control)
            Copy(hwnd, e);
        else if (shift && !IsReadOnly(hwnd))
            ReplaceSelection(hwnd, e, Filter(hwnd, ClipboardText(hwnd)), true);
        // Insert alone is used up as well; there is no overwrite mode.
        return true;
    default:
        return false;
    }
    // With Shift the anchor stays and the selection grows or shrinks; without it both ends go to
    // the new place.
    Select(hwnd, e, shift ? e.anchor : caret, caret);
    return true;
}

// Handles WM_CHAR, where Ctrl with a letter arrives as a control code: 3 for C, the third letter,
// and 26 for Z. Copying works in a read-only edit, while cases that change the text check for it.
void Char(HWND hwnd, Edit& e, wchar_t c) {
    const bool readOnly = IsReadOnly(hwnd);
    switch (c) {
    case 3:  // Ctrl+C
        Copy(hwnd, e);
        return;
    case 22:  // Ctrl+V
        if (!readOnly)
            ReplaceSelection(hwnd, e, Filter(hwnd, ClipboardText(hwnd)), true);
        return;
    case 24:  // Ctrl+X
        if (!readOnly) {
            Copy(hwnd, e);
            ReplaceSelection(hwnd, e, L"", true);
        }
        return;
    case 26:  // Ctrl+Z
        // Sent as a message so that the key and the program share one undo.
        SendMessageW(hwnd, EM_UNDO, 0, 0);
        return;
    case 8:  // Backspace
        if (readOnly)
            return;
        if (e.anchor == e.caret) {
            if (e.caret == 0)
                return;
            // Selects the character before the caret, both characters of a line break, and leaves
            // the deletion to ReplaceSelection.
            e.anchor = e.caret - ((e.caret >= 2 && e.text[e.caret - 1] == L'\n' && e.text[e.caret - 2] == L'\r') ? 2 : 1);
        }
        ReplaceSelection(hwnd, e, L"", true);
        return;
    case L'\r':
        // Enter arrives as a carriage return alone but is stored as the pair that the rest of the
        // code steps over as one break.
        if (!readOnly && IsMultiLine(hwnd))
            ReplaceSelection(hwnd, e, L"\r\n", true);
        return;
    case L'\t':
        if (!readOnly && IsMultiLine(hwnd))
            ReplaceSelection(hwnd, e, L"\t", true);
        return;
    default:
        break;
    }
    // The remaining control characters are dropped, Escape among them.
    if (c < 32 || readOnly)
        return;
    // A refused character beeps and leaves the text and selection as they were.
    if ((StyleOf(hwnd) & ES_NUMBER) && !(c >= L'0' && c <= L'9')) {
        MessageBeep(0);
        return;
    }
    ReplaceSelection(hwnd, e, Filter(hwnd, std::wstring(1, c)), true);
}

// --- Painting -------------------------------------------------------------------

void DrawLine(HWND hwnd, const Edit& e, HDC dc, std::size_t index, const RECT& clip, COLORREF textColour,
              bool showSelection) {
    const EditLine& l = e.lines[index];
    const int top = LineTop(hwnd, e, index);
    const int height = LineHeightOf(e.font);
    int x = LineOrigin(hwnd, e, dc, l);
    // Clamping the selection to the line gives an empty range for lines outside it. For a line
    // from 10 to 18 and a selection from 12 to 30, the parts are 10 to 12, 12 to 18 and an empty
    // rest.
    const std::size_t selStart = std::clamp(e.SelStart(), l.start, l.start + l.length);
    const std::size_t selEnd = std::clamp(e.SelEnd(), l.start, l.start + l.length);
    // Boundaries of the three parts: before, inside and after the selection. When the selection is
    // hidden, the first part takes the whole line and the other two are empty.
    const std::size_t parts[4] = {l.start, showSelection ? selStart : l.start + l.length,
                                  showSelection ? selEnd : l.start + l.length, l.start + l.length};
    for (int part = 0; part < 3; ++part) {
        const std::size_t count = parts[part + 1] - parts[part];
        if (count == 0)
            continue;
        const int w = Width(dc, e.text, parts[part], count);
        const bool selected = part == 1;
        RECT box{x, top, x + w, top + height};
        RECT visible{};
        // Keeps the highlight out of the margins; the text is clipped to the same rectangle.
        IntersectRect(&visible, &box, &clip);
        if (selected)
            FillRect(dc, &visible, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColour);
        ExtTextOutW(dc, x, top, ETO_CLIPPED, &clip, e.text.c_str() + parts[part], static_cast<UINT>(count), nullptr);
        x += w;
    }
}

// Draws the background, then the cue or the lines, then the caret. The caret is a plain bar
// painted here and not a system caret, so moving it needs a repaint, which Select asks for.
void Paint(HWND hwnd, Edit& e) {
    PaintContext paint(hwnd, e.font);
    HDC dc = paint.dc();
    if (!dc)
        return;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    HBRUSH background = ControlColours(hwnd, dc, (IsReadOnly(hwnd) || !enabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
    // Read after ControlColours, so that a text colour set on the context there is used. A
    // disabled edit is grey regardless.
    const COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    RECT client = ClientRectOf(hwnd);
    FillRect(dc, &client, background);
    SetBkMode(dc, TRANSPARENT);
    const RECT clip = FormatRect(hwnd, e);
    const int height = LineHeightOf(e.font);
    if (e.text.empty() && !e.cue.empty() && (!e.focused || e.cueWhenFocused)) {
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        ExtTextOutW(dc, clip.left, LineTop(hwnd, e, 0), ETO_CLIPPED, &clip, e.cue.c_str(),
                    static_cast<UINT>(e.cue.size()), nullptr);
    } else {
        const bool showSelection = e.focused || (StyleOf(hwnd) & ES_NOHIDESEL);
        // One row more than fits whole, for the line cut off at the bottom.
        const std::size_t last = std::min(e.lines.size(), e.firstLine + VisibleLines(hwnd, e) + 1);
        for (std::size_t i = IsMultiLine(hwnd) ? e.firstLine : 0; i < last; ++i)
            DrawLine(hwnd, e, dc, i, clip, textColour, showSelection);
    }
    if (e.focused) {
        const POINT caret = PositionOf(hwnd, e, e.caret);
        RECT bar{caret.x, caret.y, caret.x + 1, caret.y + height};
        // A caret just behind text that fills the width would fall outside: with the right edge at
        // 100, a bar at 100 moves to 99.
        if (bar.left >= clip.right)
            OffsetRect(&bar, clip.right - 1 - bar.left, 0);
        FillRect(dc, &bar, GetSysColorBrush(COLOR_WINDOWTEXT));
    }
}

// --- Messages -----------------------------------------------------------------------

LRESULT SetText(HWND hwnd, Edit& e, LPCWSTR text) {
    e.text = text ? text : L"";
    if (!IsMultiLine(hwnd))
        e.text = Filter(hwnd, e.text);
    // Reset before Changed, which looks up the caret in the new lines; an old position could lie
    // beyond a shorter text.
    e.anchor = e.caret = 0;
    e.scrollX = 0;
    e.firstLine = 0;
    e.modified = false;
    e.canUndo = false;
    Changed(hwnd, e);
    // A multi-line edit does not report text set this way.
    if (!IsMultiLine(hwnd) && NotifyParent(hwnd, EN_UPDATE))
        NotifyParent(hwnd, EN_CHANGE);
    return TRUE;
}

// Both pointers are optional. The packed result has 16 bits for each end and stops at 65535, so
// longer texts need the pointers.
LRESULT GetSelection(const Edit& e, WPARAM wParam, LPARAM lParam) {
    if (auto* start = reinterpret_cast<DWORD*>(wParam))
        *start = static_cast<DWORD>(e.SelStart());
    if (auto* end = reinterpret_cast<DWORD*>(lParam))
        *end = static_cast<DWORD>(e.SelEnd());
    return MAKELRESULT(std::min<std::size_t>(e.SelStart(), 0xFFFF), std::min<std::size_t>(e.SelEnd(), 0xFFFF));
}

void SetSelection(HWND hwnd, Edit& e, WPARAM wParam, LPARAM lParam) {
    // Narrowed to int first, so that -1 is recognised even if it was passed as an unsigned 32-bit
    // value.
    const auto start = static_cast<long long>(static_cast<int>(wParam));
    const auto end = static_cast<long long>(static_cast<int>(lParam));
    // A negative start removes the selection at the caret. A negative end means the end of the
    // text, so 0 and -1 select everything. The end becomes the caret and is scrolled into view.
    if (start < 0) {
        Select(hwnd, e, e.caret, e.caret);
        return;
    }
    const auto size = static_cast<long long>(e.text.size());
    const auto anchor = static_cast<std::size_t>(std::min(start, size));
    const auto caret = static_cast<std::size_t>(end < 0 ? size : std::min(end, size));
    Select(hwnd, e, anchor, caret);
}

LRESULT SetMargins(HWND hwnd, Edit& e, WPARAM which, LPARAM lParam) {
    // Compared as a whole before the single bits, because this value has both margin bits set as
    // well.
    const bool fontInfo = which == EC_USEFONTINFO;
    if (fontInfo || (which & EC_LEFTMARGIN))
        e.marginLeft = fontInfo ? kDefaultMargin : LOWORD(lParam);
    if (fontInfo || (which & EC_RIGHTMARGIN))
        e.marginRight = fontInfo ? kDefaultMargin : HIWORD(lParam);
    // The margins change the width for wrapping, so the lines are laid out again.
    Changed(hwnd, e);
    return 0;
}

// Index of a line's first character. A negative line means the one with the caret; a line past the
// end gives -1.
LRESULT LineIndex(const Edit& e, WPARAM wParam) {
    const auto line = static_cast<int>(wParam);
    if (line < 0)
        return static_cast<LRESULT>(e.lines[LineOfIndex(e.lines, e.caret)].start);
    if (static_cast<std::size_t>(line) >= e.lines.size())
        return -1;
    return static_cast<LRESULT>(e.lines[static_cast<std::size_t>(line)].start);
}

LRESULT GetLine(const Edit& e, WPARAM wParam, LPARAM lParam) {
    auto* buffer = reinterpret_cast<LPWSTR>(lParam);
    if (!buffer || wParam >= e.lines.size())
        return 0;
    // The buffer's first word holds its size in characters; no terminator is added.
    const std::size_t capacity = *reinterpret_cast<WORD*>(buffer);
    const EditLine& l = e.lines[wParam];
    const std::size_t count = std::min(l.length, capacity);
    std::copy_n(e.text.begin() + static_cast<std::ptrdiff_t>(l.start), count, buffer);
    return static_cast<LRESULT>(count);
}

// Moves the view and leaves the caret where it is. SetFirstLine clamps, so the cases simply add or
// subtract, and SB_BOTTOM may pass a line past the end.
void VerticalScroll(HWND hwnd, Edit& e, WORD request) {
    const auto first = static_cast<long long>(e.firstLine);
    const int page = VisibleLines(hwnd, e);
    switch (request) {
    case SB_LINEUP: SetFirstLine(hwnd, e, first - 1); break;
    case SB_LINEDOWN: SetFirstLine(hwnd, e, first + 1); break;
    case SB_PAGEUP: SetFirstLine(hwnd, e, first - page); break;
    case SB_PAGEDOWN: SetFirstLine(hwnd, e, first + page); break;
    case SB_TOP: SetFirstLine(hwnd, e, 0); break;
    case SB_BOTTOM: SetFirstLine(hwnd, e, static_cast<long long>(e.lines.size())); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The thumb position is fetched from the scroll bar because the message carries only 16
        // bits of it.
        SCROLLINFO si{sizeof(si), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &si);
        SetFirstLine(hwnd, e, si.nTrackPos);
        break;
    }
    default: break;
    }
}

LRESULT DialogCode(HWND hwnd, LPARAM lParam) {
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    if (IsMultiLine(hwnd)) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        const bool escape = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
        const bool enter = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN;
        // In a dialog a multi-line edit takes the keys, Tab included, but leaves Escape to the
        // dialog, and Enter too unless ES_WANTRETURN is set. A query without a message also gets
        // DLGC_WANTALLKEYS.
        if (!escape && (!enter || (StyleOf(hwnd) & ES_WANTRETURN)))
            code |= DLGC_WANTALLKEYS;
    }
    return code;
}

// Places the caret, extends the selection with Shift, or selects a word on a double click. Setting
// the focus runs the parent's handlers, which may destroy the edit, hence the test before e is
// used.
void MouseDown(HWND hwnd, Edit& e, LPARAM lParam, bool doubleClick) {
    if (GetFocus() != hwnd) {
        SetFocus(hwnd);
        if (!IsWindow(hwnd))
            return;
    }
    const std::size_t at = IndexFromPoint(hwnd, e, PointOf(lParam));
    if (doubleClick) {
        std::size_t start = 0, end = 0;
        WordAround(e.text, at, start, end);
        Select(hwnd, e, start, end);
        return;
    }
    Select(hwnd, e, GetKeyState(VK_SHIFT) < 0 ? e.anchor : at, at);
    // The capture keeps mouse moves coming when the drag leaves the window. A double click does
    // not start a drag.
    e.tracking = true;
    SetCapture(hwnd);
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Edit* e = AttachOrDetach<Edit>(hwnd, message);
    if (!e)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The name may be a resource number instead of a pointer, which must not be read as text.
        // The parent gets no notification for the initial text.
        e->text = (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) ? cs->lpszName : L"";
        LayOut(hwnd, *e);
        UpdateScrollBar(hwnd, *e);
        return 0;
    }
    case WM_PAINT:
        Paint(hwnd, *e);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        // The lines must fit the new width before ShowMostText measures them.
        Changed(hwnd, *e);
        ShowMostText(hwnd, *e);
        return 0;
    case WM_SETTEXT:
        DefWindowProcW(hwnd, message, wParam, lParam);
        return SetText(hwnd, *e, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
        // Answered from the edit's own text; what DefWindowProcW stored at WM_SETTEXT does not
        // follow later typing.
        return CopyToBuffer(e->text, wParam, reinterpret_cast<LPWSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(e->text.size());
    case WM_SETFONT:
        e->font = reinterpret_cast<HFONT>(wParam);
        Changed(hwnd, *e);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(e->font);
    case WM_GETDLGCODE:
        return DialogCode(hwnd, lParam);
    case WM_SETFOCUS:
        e->focused = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e->focused = false;
        InvalidateRect(hwnd, nullptr, FALSE);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_KEYDOWN:
        if (KeyDown(hwnd, *e, wParam))
            return 0;
        break;
    case WM_CHAR:
        Char(hwnd, *e, static_cast<wchar_t>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        MouseDown(hwnd, *e, lParam, message == WM_LBUTTONDBLCLK);
        return 0;
    case WM_MOUSEMOVE:
        if (e->tracking) {
            const std::size_t at = IndexFromPoint(hwnd, *e, PointOf(lParam));
            // The anchor from the button press stays, and Select scrolls when the pointer is
            // outside the text shown.
            Select(hwnd, *e, e->anchor, at);
        }
        return 0;
    case WM_LBUTTONUP:
        if (e->tracking) {
            // Cleared first, as ReleaseCapture brings a WM_CAPTURECHANGED. That message also ends
            // the drag when another window takes the capture.
            e->tracking = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        e->tracking = false;
        return 0;
    case WM_VSCROLL:
        VerticalScroll(hwnd, *e, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        if (!IsMultiLine(hwnd))
            break;
        // Turning the wheel away from the user is positive and scrolls up: a delta of 240 is 2
        // notches, so 6 lines.
        SetFirstLine(hwnd, *e, static_cast<long long>(e->firstLine) -
                                   GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * kWheelLines);
        return 0;
    case WM_COPY:
        Copy(hwnd, *e);
        return 0;
    case WM_CUT:
        if (!IsReadOnly(hwnd)) {
            Copy(hwnd, *e);
            ReplaceSelection(hwnd, *e, L"", true);
        }
        return 0;
    case WM_PASTE:
        if (!IsReadOnly(hwnd))
            ReplaceSelection(hwnd, *e, Filter(hwnd, ClipboardText(hwnd)), true);
        return 0;
    case WM_CLEAR:
        if (!IsReadOnly(hwnd))
            ReplaceSelection(hwnd, *e, L"", true);
        return 0;
    case EM_UNDO:
    case WM_UNDO:
        if (!e->canUndo || IsReadOnly(hwnd))
            return FALSE;
        // Swapping keeps the undone text as the next step, so a second undo brings it back.
        std::swap(e->text, e->undoText);
        e->anchor = e->caret = std::min(e->undoCaret, e->text.size());
        e->modified = true;
        Changed(hwnd, *e);
        if (NotifyParent(hwnd, EN_UPDATE))
            NotifyParent(hwnd, EN_CHANGE);
        return TRUE;
    case EM_CANUNDO:
        return e->canUndo;
    case EM_EMPTYUNDOBUFFER:
        e->canUndo = false;
        return 0;
    case EM_GETSEL:
        return GetSelection(*e, wParam, lParam);
    case EM_SETSEL:
        SetSelection(hwnd, *e, wParam, lParam);
        return 0;
    case EM_REPLACESEL: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        // Read-only edits accept this message, unlike WM_CUT, WM_PASTE and WM_CLEAR. A wParam of 0
        // leaves the stored undo step alone.
        ReplaceSelection(hwnd, *e, Filter(hwnd, text ? text : L""), wParam != 0);
        return 0;
    }
    case EM_SCROLLCARET:
        ScrollCaret(hwnd, *e);
        return TRUE;
    case EM_LIMITTEXT:
        // Affects later insertions only; text already longer stays.
        e->limit = wParam ? static_cast<std::size_t>(wParam)
                          : (IsMultiLine(hwnd) ? kLargestMultiLineLimit : kLargestSingleLineLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(e->limit);
    case EM_GETMODIFY:
        return e->modified;
    case EM_SETMODIFY:
        e->modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        // The style bit is the only record of the state, and IsReadOnly reads it each time. The
        // repaint is needed because the background colour depends on it.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    case EM_SETMARGINS:
        return SetMargins(hwnd, *e, wParam, lParam);
    case EM_GETMARGINS:
        return MAKELRESULT(e->marginLeft, e->marginRight);
    case EM_GETRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam))
            *r = FormatRect(hwnd, *e);
        return 0;
    case EM_SETCUEBANNER:
        e->cue = lParam ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        e->cueWhenFocused = wParam != 0;
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    case EM_GETCUEBANNER:
        // Here wParam is the buffer and lParam its size, the reverse of WM_GETTEXT.
        CopyToBuffer(e->cue, static_cast<std::size_t>(lParam), reinterpret_cast<LPWSTR>(wParam));
        return TRUE;
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(e->lines.size());
    case EM_GETFIRSTVISIBLELINE:
        return static_cast<LRESULT>(IsMultiLine(hwnd) ? e->firstLine : 0);
    case EM_LINEINDEX:
        return LineIndex(*e, wParam);
    case EM_LINEFROMCHAR:
        return static_cast<LRESULT>(
            LineOfIndex(e->lines, static_cast<int>(wParam) < 0 ? e->caret : static_cast<std::size_t>(wParam)));
    case EM_LINELENGTH: {
        // wParam is a character index, not a line number; a negative one means the caret. The
        // position right after the last character is still valid.
        const std::size_t at = static_cast<int>(wParam) < 0 ? e->caret : static_cast<std::size_t>(wParam);
        if (at > e->text.size())
            return 0;
        return static_cast<LRESULT>(e->lines[LineOfIndex(e->lines, at)].length);
    }
    case EM_GETLINE:
        return GetLine(*e, wParam, lParam);
    case EM_LINESCROLL:
        // Only the vertical amount in lParam is used.
        SetFirstLine(hwnd, *e, static_cast<long long>(e->firstLine) + static_cast<int>(lParam));
        return TRUE;
    case EM_POSFROMCHAR: {
        if (wParam > e->text.size())
            return -1;
        const POINT p = PositionOf(hwnd, *e, static_cast<std::size_t>(wParam));
        // Positions may be negative when scrolled out of view, so the caller must read both halves
        // as signed 16-bit values.
        return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        const std::size_t at = IndexFromPoint(hwnd, *e, PointOf(lParam));
        // Character index in the low word and line in the high word, both capped at 65535.
        return MAKELRESULT(std::min<std::size_t>(at, 0xFFFF), std::min<std::size_t>(LineOfIndex(e->lines, at), 0xFFFF));
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

namespace platform::controls {

// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, which selects a word.
void RegisterEditClass() { RegisterControlClass(WC_EDITW, EditProc, CS_DBLCLKS | CS_PARENTDC, IDC_IBEAM); }

}  // namespace platform::controls
