/*
 * These tests type into, resize and query edit controls, then compare text, selection,
 * notifications and drawn pixels. The fixture reads the text and selection through messages and
 * finds where something was drawn by scanning pixel columns. Notification checks first focus the
 * edit and drop the notices logged so far, so that only the codes caused by the step under test
 * remain. Scrolling is judged from where the control says a character lies, negative once it has
 * left on the left side.
 */
#include "ControlTest.h"

namespace platform_edit_test {

using namespace controls_test;

namespace {

class Edits : public ControlTest {
protected:
    // Holds up to 255 characters and the terminator; a longer text would come back cut.
    std::wstring Text(HWND edit) {
        wchar_t buffer[256] = {};
        GetWindowTextW(edit, buffer, 256);
        return buffer;
    }
    // Leftmost and rightmost columns where something other than the background drew.
    std::pair<int, int> Ink(HWND edit, int width, int height) {
        const COLORREF background = GetSysColor(COLOR_WINDOW);
        // Both stay -1 when nothing was drawn, so callers can test for a negative column to mean
        // blank. A visible caret counts as ink too.
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                if (Pixel(edit, x, y) != background) {
                    if (first < 0)
                        first = x;
                    last = x;
                    // One differing pixel settles the column. As columns run left to right, the
                    // last one settled is the rightmost.
                    break;
                }
        return {first, last};
    }
    std::pair<DWORD, DWORD> Selection(HWND edit) {
        DWORD start = 0, end = 0;
        // The two pointers receive full 32-bit positions, while the return value packs them into
        // 16 bits each. Equal positions mean a bare caret.
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
};

constexpr RECT kField{10, 10, 210, 34};

TEST_F(Edits, TypingNotifiesEachChangeAndStopsAtTheLimit) {
    // A limit of 0 means the edit keeps its default limit.
    struct Case {
        DWORD style;
        WPARAM limit;
        std::wstring typed;
        std::wstring text;
        std::vector<UINT> codes;
    };
    const std::vector<UINT> one{EN_UPDATE, EN_CHANGE};
    // An accepted character gives EN_UPDATE then EN_CHANGE. With limit 1, "a" gives that pair and
    // "b" gives EN_MAXTEXT alone. A read-only edit and a letter in a number edit are refused with
    // no notice at all.
    const Case cases[] = {
        {ES_AUTOHSCROLL, 0, L"ab", L"ab", {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
        {ES_AUTOHSCROLL, 1, L"ab", L"a", {EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
        {ES_AUTOHSCROLL | ES_UPPERCASE, 3, L"abcd", L"ABC",
         {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_MAXTEXT}},
        {ES_AUTOHSCROLL | ES_READONLY, 0, L"ab", L"", {}},
        {ES_AUTOHSCROLL | ES_NUMBER, 0, L"a1", L"1", {EN_UPDATE, EN_CHANGE}},
        {ES_MULTILINE, 0, L"ab", L"ab", {EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}},
    };
    for (const Case& c : cases) {
        HWND edit = Make(WC_EDITW, L"", c.style, kField, 20);
        if (c.limit)
            SendMessageW(edit, EM_LIMITTEXT, c.limit, 0);
        SetFocus(edit);
        // Taking the focus sends a notice of its own, which must not count towards the expected
        // codes.
        Forget();
        Type(c.typed);
        EXPECT_EQ(Text(edit), c.text) << std::hex << c.style;
        EXPECT_EQ(Codes(20), c.codes) << std::hex << c.style;
        // The next case reuses the same id and place. Notices from this destruction are dropped by
        // its Forget.
        DestroyWindow(edit);
    }
}

TEST_F(Edits, SetTextReportsAChangeOnlyOnSingleLineEdits) {
    HWND single = Make(WC_EDITW, L"", ES_AUTOHSCROLL, kField, 1);
    HWND multi = Make(WC_EDITW, L"", ES_MULTILINE, RECT{10, 40, 210, 100}, 2);
    Forget();
    SetWindowTextW(single, L"one");
    SetWindowTextW(multi, L"two\r\nlines");
    EXPECT_EQ(Codes(1), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    EXPECT_TRUE(Codes(2).empty());
    EXPECT_EQ(SendMessageW(multi, EM_GETLINECOUNT, 0, 0), 2);
    // Replacing the selection is a change for both.
    SendMessageW(multi, EM_SETSEL, 0, -1);
    // The selection from 0 to -1 covers the whole text, so the two lines are replaced by "x".
    SendMessageW(multi, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"x"));
    EXPECT_EQ(Codes(2), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
    EXPECT_EQ(Text(multi), L"x");
}

TEST_F(Edits, TextReadBackNeverPassesTheCount) {
    HWND edit = Make(WC_EDITW, L"abcdef", ES_AUTOHSCROLL, kField, 1);
    wchar_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // The count includes the terminator: 4 leaves room for "abc" and a null, and the answer 3
    // leaves the null out. The '#' at index 4 shows that nothing was written past it.
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::wstring(buffer, 3), L"abc");
    EXPECT_EQ(buffer[3], L'\0');
    EXPECT_EQ(buffer[4], L'#');
    EXPECT_EQ(SendMessageW(edit, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 0);
    EXPECT_EQ(buffer[4], L'#');
    wchar_t cue[3];
    SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Search"));
    cue[2] = L'#';
    // The same rule for the cue: a count of 2 gives "S" and a null, and the marker in the third
    // place survives.
    SendMessageW(edit, EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 2);
    EXPECT_EQ(cue[0], L'S');
    EXPECT_EQ(cue[1], L'\0');
    EXPECT_EQ(cue[2], L'#');
}

TEST_F(Edits, KeysMoveAndExtendTheSelection) {
    HWND edit = Make(WC_EDITW, L"hello world", ES_AUTOHSCROLL, kField, 1);
    SetFocus(edit);
    SendMessageW(edit, EM_SETSEL, 0, 0);
    Key(VK_END);
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{11, 11}));
    // Sent directly because Key would release Shift at once; it has to stay down across both arrow
    // presses.
    platform::SimulateKey(VK_SHIFT, true);
    Key(VK_LEFT);
    Key(VK_LEFT);
    platform::SimulateKey(VK_SHIFT, false);
    Pump();
    // The anchor stays at 11 while the caret moves back to 9. The smaller position is reported
    // first, whichever way the selection was made.
    EXPECT_EQ(Selection(edit), (std::pair<DWORD, DWORD>{9, 11}));
    // Removes the selected "ld". With no selection, the Delete after Home takes the one character
    // behind the caret position, the "h".
    Key(VK_DELETE);
    EXPECT_EQ(Text(edit), L"hello wor");
    Key(VK_HOME);
    Key(VK_DELETE);
    Type(L"j");
    EXPECT_EQ(Text(edit), L"jello wor");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    Type(L"x");
    EXPECT_EQ(Text(edit), L"x");
    Key(VK_BACK);
    EXPECT_EQ(Text(edit), L"");
}

TEST_F(Edits, MarginsLimitAndModifyFlagReadBack) {
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, kField, 1);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 5));
    // The left margin travels in the low word and the right one in the high word.
    EXPECT_EQ(SendMessageW(edit, EM_GETMARGINS, 0, 0), MAKELRESULT(3, 5));
    SendMessageW(edit, EM_LIMITTEXT, 1000, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 1000);
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    SetFocus(edit);
    Type(L"a");
    EXPECT_TRUE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
    // Typing sets the modify flag; setting the text from the program clears it again.
    SetWindowTextW(edit, L"reset");
    EXPECT_FALSE(SendMessageW(edit, EM_GETMODIFY, 0, 0));
}

TEST_F(Edits, RightAlignedTextEndsAtTheRightMargin) {
    HWND left = Make(WC_EDITW, L"42", ES_AUTOHSCROLL, RECT{10, 10, 110, 34}, 1);
    HWND right = Make(WC_EDITW, L"42", ES_AUTOHSCROLL | ES_RIGHT, RECT{10, 40, 110, 64}, 2);
    auto [l0, l1] = Ink(left, 100, 24);
    auto [r0, r1] = Ink(right, 100, 24);
    // A blank edit would give -1, and the check that the left text ends before column 50 would
    // then pass with nothing drawn.
    ASSERT_GE(l0, 0);
    ASSERT_GE(r0, 0);
    EXPECT_LT(l1, 50);
    EXPECT_GT(r0, 50);
    // The edit is 100 pixels wide, so the last ink must fall within its final six columns.
    EXPECT_GE(r1, 94);
}

TEST_F(Edits, CueBannerShowsWhileEmptyAndWhileFocusedWhenAsked) {
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, kField, 1);
    // The first inked column, negative while the edit is blank.
    auto ink = [&] { return Ink(edit, 200, 24).first; };
    EXPECT_LT(ink(), 0);
    // FALSE shows the cue only while the edit lacks the focus, which is the case here. TRUE below
    // keeps it with the focus as well.
    SendMessageW(edit, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(L"Search"));
    EXPECT_GE(ink(), 0);
    SetFocus(edit);
    // A start of -1 removes any selection, so no highlight is taken for ink.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    const int focusedWithout = Ink(edit, 200, 24).second;
    EXPECT_LE(focusedWithout, 2);  // only the caret
    SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"Search"));
    EXPECT_GT(Ink(edit, 200, 24).second, 10);
    SetWindowTextW(edit, L"x");
    SetFocus(parent_);
    // The edit is no longer empty, so even without the focus only the narrow "x" may show, not the
    // cue.
    EXPECT_LT(Ink(edit, 200, 24).second, 20);
}

TEST_F(Edits, ScrollCaretBringsTheEndOfALongTextIntoView) {
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, RECT{10, 10, 60, 34}, 1);
    SetWindowTextW(edit, L"a rather long text that does not fit");
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    // The text has 36 characters, so index 36 is the position just after the last one. It must lie
    // within the 50-pixel width.
    const LRESULT end = SendMessageW(edit, EM_POSFROMCHAR, 36, 0);
    EXPECT_LE(static_cast<SHORT>(LOWORD(end)), 50);
    const LRESULT start = SendMessageW(edit, EM_POSFROMCHAR, 0, 0);
    // The cast to SHORT keeps the sign: an x of -3 is stored as 65533 in the word and would
    // otherwise seem far to the right.
    EXPECT_LT(static_cast<SHORT>(LOWORD(start)), 0);
}

TEST_F(Edits, AnEditThatGrowsShowsTheTextItsNarrowerSelfScrolledAway) {
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, kField, 1);
    SetFocus(edit);
    Type(L"Motor");
    const auto firstAt = [&] { return static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 0, 0))); };
    // The position of the first letter while everything fits, kept to compare with after the edit
    // has been narrowed and widened.
    const SHORT whole = firstAt();
    ASSERT_GE(whole, 0);
    // A few pixels wide, the caret at the end keeps the last letter in view.
    SetWindowPos(edit, nullptr, 0, 0, 12, 24, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_LT(firstAt(), 0);
    // Wide again, the whole text shows from its start, the caret still at its end.
    SetWindowPos(edit, nullptr, 0, 0, 200, 24, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(firstAt(), whole);
    EXPECT_EQ(Selection(edit), std::make_pair(DWORD{5}, DWORD{5}));
    // A text longer than the edit keeps its end at the right margin, not beyond.
    Type(L" controller temperature sensor");
    SetWindowPos(edit, nullptr, 0, 0, 40, 24, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowPos(edit, nullptr, 0, 0, 120, 24, SWP_NOMOVE | SWP_NOZORDER);
    // 35 characters do not fit in 120 pixels, so the start stays scrolled out even after widening.
    EXPECT_LT(firstAt(), 0);
    // Index 34 is the final "r". Its left edge between 100 and 120 means that widening left no
    // large gap at the right, nor pushed the letter out of view.
    const SHORT last = static_cast<SHORT>(LOWORD(SendMessageW(edit, EM_POSFROMCHAR, 34, 0)));
    EXPECT_GT(last, 100);
    EXPECT_LT(last, 120);
}

TEST_F(Edits, EditDestroyedByItsChangeHandlerIsLeftAlone) {
    HWND edit = Make(WC_EDITW, L"", ES_AUTOHSCROLL, kField, 8);
    SetFocus(edit);
    Forget();
    onCommand_ = [](UINT, UINT code, HWND control) {
        if (code == EN_CHANGE)
            DestroyWindow(control);
    };
    // The "a" already destroys the edit, so the "b" finds no edit to change and adds no notice.
    Type(L"ab");
    EXPECT_FALSE(IsWindow(edit));
    // The focus leaves with the window; nothing follows the change.
    EXPECT_EQ(Codes(8), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_KILLFOCUS}));
}

TEST_F(Edits, MultiLineEditWrapsAndScrollsByLines) {
    HWND edit = Make(WC_EDITW, L"", ES_MULTILINE | WS_VSCROLL | ES_READONLY, RECT{10, 10, 110, 60}, 1);
    // Without ES_AUTOHSCROLL a multi-line edit wraps at its width, so this one unbroken line
    // becomes several in 100 pixels.
    SetWindowTextW(edit, L"one two three four five six seven eight nine ten eleven twelve");
    const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
    EXPECT_GT(lines, 3);
    SendMessageW(edit, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    EXPECT_EQ(GetScrollPos(edit, SB_VERT), 1);
    // Asks a dialog to leave keys such as Enter to the edit; the mask ignores the other flags in
    // the answer.
    EXPECT_EQ(SendMessageW(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
}

}  // namespace

}  // namespace platform_edit_test
