// The searchable tree property sheet: the captions read from page templates
// (compiled, classic and damaged ones), the normalised search text, and the
// tree filtered as a user types into the search box.
#include <gtest/gtest.h>

#include "controls/CSearchableTreePropertySheet.h"
#include "controls/DialogTemplateCaptions.h"
#include "LookAtIt.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/simulate.h"
#include "tests/support/PrintStrings.h"
#include "tests/support/PumpMessages.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace searchable_tree_property_sheet_test {

namespace {

// Pages 400 to 402 supply the texts that the searches below look for. The edit controls have no
// caption and add nothing; string 10090 is the cue expected in the search box.
const char kScript[] = R"(
400 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "General"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LTEXT           "&Name:", -1, 7, 9, 30, 8
    EDITTEXT        1001, 40, 7, 100, 14, ES_AUTOHSCROLL
END

401 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Curves"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    AUTOCHECKBOX    "Line &colour", 1002, 7, 7, 80, 10
    LTEXT           "Width 2:", -1, 7, 24, 40, 8
END

402 DIALOGEX 0, 0, 180, 90
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Files"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    EDITTEXT        1003, 7, 7, 100, 14, ES_AUTOHSCROLL
    PUSHBUTTON      "Browse...", 1004, 110, 7, 50, 14
END

STRINGTABLE
BEGIN
    10090 "Search"
END
)";

using Bytes = std::vector<std::uint8_t>;

// A template in the classic layout, written by hand.
class ClassicTemplate {
public:
    // Writes the header up to the first item. The item count is taken as given and not checked
    // against the AddItem calls, so a caller must pass the number it will add.
    ClassicTemplate(DWORD style, WORD items) {
        Put32(style);
        Put32(0);  // extended style
        Put16(items);
        for (int i = 0; i < 4; ++i)
            Put16(10);  // x, y, cx, cy
        Put16(0);       // no menu
        Put16(0);       // default class
        PutText(u"Classic");
        // The point size and face name exist just when the style has DS_SETFONT. A reader that
        // overlooks the style would look for the first item at the wrong offset.
        if (style & DS_SETFONT) {
            Put16(8);
            PutText(u"MS Shell Dlg");
        }
    }
    // caption: text, or null for the ordinal 0x0042.
    void AddItem(const char16_t* caption, const Bytes& creationData = {}) {
        // Each item starts on a four-byte boundary. With the font the header is 66 bytes long, so
        // two zeros put the first item at 68.
        while (bytes.size() % 4)
            bytes.push_back(0);
        Put32(WS_CHILD | WS_VISIBLE);
        Put32(0);
        for (int i = 0; i < 4; ++i)
            Put16(5);
        Put16(100);  // id
        // 0xFFFF says that an ordinal follows in place of a string, here for the window class and
        // further down for a caption without text.
        Put16(0xFFFF);
        Put16(0x0080);  // button
        if (caption) {
            PutText(caption);
        } else {
            Put16(0xFFFF);
            Put16(0x0042);
        }
        // The count is in bytes and does not include itself. An odd length, such as the three
        // bytes used below, is evened out by the padding of the next AddItem.
        Put16(static_cast<WORD>(creationData.size()));
        bytes.insert(bytes.end(), creationData.begin(), creationData.end());
    }
    Bytes bytes;

private:
    // Low byte first; Put32 likewise writes the low word first, which gives the little-endian
    // order of a template in memory.
    void Put16(WORD v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Put32(DWORD v) {
        Put16(static_cast<WORD>(v));
        Put16(static_cast<WORD>(v >> 16));
    }
    // The terminating zero is written even for an empty text, so an empty caption still takes two
    // bytes.
    void PutText(const char16_t* text) {
        for (; *text; ++text)
            Put16(*text);
        Put16(0);
    }
};

CString Captions(const Bytes& bytes) { return ReadDialogTemplateCaptions(bytes.data(), bytes.size()); }

// An ampersand vanishes without parting the word, so "A&&B" gives "ab". Digits, punctuation and
// blanks do part words, so "x1y" gives "x y"; runs of them become one blank and those at the ends
// are dropped. Letters beyond ASCII are kept, and a text without letters gives an empty string.
TEST(SearchText, NormalisedToLowerCaseLetterWords) {
    const struct {
        const wchar_t* text;
        const wchar_t* normalised;
    } cases[] = {
        {L"&Axis 2 colour:", L"axis colour"},
        {L"Line &colour", L"line colour"},
        {L"2", L""},
        {L"", L""},
        {L"  --Start__of  Line 3", L"start of line"},
        {L"A&&B", L"ab"},
        {L"x1y", L"x y"},
        {L"Grün-Wert", L"grün wert"},
        {L"Files and folders ...", L"files and folders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSearchableTreePropertySheet::NormalizeSearchText(c.text), CString(c.normalised))
            << platform::WideToUtf8(c.text);
}

TEST(TemplateCaptions, ClassicTemplateGivesItsCaptionsAndOrdinalsNone) {
    // Runs with and without the font fields. The ordinal and the empty caption must add neither
    // text nor a second blank, and the creation data must be skipped by its count. The ampersand
    // stays, because normalising is a separate step.
    for (DWORD font : {DWORD{0}, DWORD{DS_SETFONT}}) {
        ClassicTemplate t(WS_CHILD | font, 4);
        t.AddItem(u"&First");
        t.AddItem(nullptr);  // an ordinal caption
        t.AddItem(u"", Bytes{1, 2, 3});
        t.AddItem(u"Second one", Bytes{9, 9});
        EXPECT_EQ(Captions(t.bytes), CString(L"&First Second one")) << "font " << font;
    }
}

TEST(TemplateCaptions, DamagedTemplatesKeepWhatWasReadBeforeTheDamage) {
    ClassicTemplate t(WS_CHILD | DS_SETFONT, 3);
    t.AddItem(u"One");
    // From this length on the first item is complete, so a cut at or after it must still give
    // "One".
    const std::size_t afterFirst = t.bytes.size();
    t.AddItem(u"Two");
    t.AddItem(u"Three");
    const CString whole = Captions(t.bytes);
    ASSERT_EQ(whole, CString(L"One Two Three"));
    // Every shorter length gives the captions read before the cut, more as
    // the cut moves on.
    const CString prefixes[] = {L"", L"One", L"One Two", L"One Two Three"};
    std::size_t reached = 0;
    // Each cut is copied into a vector of its own, so reading on past the cut would leave the
    // vector instead of finding the rest of the template.
    for (std::size_t size = 0; size < t.bytes.size(); ++size) {
        const CString got = Captions(Bytes(t.bytes.begin(), t.bytes.begin() + static_cast<std::ptrdiff_t>(size)));
        const auto* found = std::find(std::begin(prefixes), std::end(prefixes), got);
        ASSERT_NE(found, std::end(prefixes)) << size;
        const auto index = static_cast<std::size_t>(found - std::begin(prefixes));
        // A longer cut may never give fewer captions than a shorter one did.
        EXPECT_GE(index, reached) << size;
        reached = index;
        if (size >= afterFirst) {
            EXPECT_FALSE(got.IsEmpty()) << size;
        }
    }
    // More items than bytes, and a caption without its terminating zero.
    Bytes counted = t.bytes;
    // Byte 8 is the low byte of the item count, after two four-byte styles. The header now claims
    // 200 items where three exist, and reading must stop at the end of the data.
    counted[8] = 200;
    EXPECT_EQ(Captions(counted), whole);
    Bytes open = t.bytes;
    open.resize(open.size() - 4);  // the last item's creation count and the caption's zero
    // "Three" has lost its end, so it is dropped whole and not returned in part.
    EXPECT_EQ(Captions(open), CString(L"One Two"));
    EXPECT_EQ(ReadDialogTemplateCaptions(nullptr, 0), CString());
}

// Curves sits under a grouping item; General and Files are roots.
class OptionsSheet : public CSearchableTreePropertySheet {
public:
    using CSearchableTreePropertySheet::CSearchableTreePropertySheet;

protected:
    // The indexes follow the order of the AddPage calls in SetUp. Index -1 makes an item without a
    // page, which needs a text of its own; a null text leaves the page's caption to be shown.
    int BuildPageTree() override {
        AddPageToTree(0, nullptr, TVI_ROOT);
        HTREEITEM display = AddPageToTree(-1, L"Display", TVI_ROOT);
        AddPageToTree(1, nullptr, display);
        AddPageToTree(2, nullptr, TVI_ROOT);
        return GetPageCount();
    }
};

// Builds a real sheet with three pages for each test and drives it through simulated keys and
// clicks, or by setting the search text directly. Shown turns the tree into lines that can be
// compared at a glance.
class SearchableSheet : public ::testing::Test {
protected:
    // The compiled module becomes the resource handle before Create, so that the templates and the
    // cue string are found in it. The pages must also be added before Create, since BuildPageTree
    // refers to them by index.
    void SetUp() override {
        GraphEx_Init();
        previous_ = AfxGetResourceHandle();
        module_ = resources_.Compile(kScript);
        AfxSetResourceHandle(module_);
        sheet.AddPage(&general);
        sheet.AddPage(&curves);
        sheet.AddPage(&files);
        ASSERT_TRUE(sheet.Create());
        Pump();
    }
    // The window goes first, while its resources and GraphEx are still there. The old resource
    // handle comes back so that later tests do not look into this module.
    void TearDown() override {
        sheet.DestroyWindow();
        AfxSetResourceHandle(previous_);
        Pump();
        GraphEx_Exit();
    }
    void Pump() {
        // The sheet sees each message before it is dispatched, as in a running program; keys such
        // as Ctrl+Tab depend on that. The handle is tested because TearDown pumps once more after
        // the window is gone.
        test::PumpMessages([this](MSG& msg) { return sheet.m_hWnd && sheet.PreTranslateMessage(&msg); });
    }
    CTreeCtrl& Tree() {
        return *static_cast<CTreeCtrl*>(CWnd::FromHandle(::GetDlgItem(sheet.m_hWnd, CTreePropertySheet::kPageTreeId)));
    }
    HWND Edit() { return ::GetDlgItem(sheet.m_hWnd, CSearchableTreePropertySheet::kSearchEditId); }
    // Letters and spaces as a US keyboard types them; Backspace for '\b'.
    void Type(std::wstring_view text) {
        for (wchar_t c : text) {
            // Virtual key codes of letters are their capitals, so 'c' is sent as key 'C' while the
            // character itself travels beside it. Pumping after each key lets the sheet filter at
            // every step of the typing.
            const int vk = c == L' ' ? VK_SPACE : c == L'\b' ? VK_BACK : (c >= L'a' ? c - L'a' + 'A' : c);
            platform::SimulateKey(vk, true, std::wstring_view(&c, 1));
            platform::SimulateKey(vk, false, std::wstring_view(&c, 1));
            Pump();
        }
    }
    void Search(const wchar_t* text) {
        ::SetWindowTextW(Edit(), text);  // the edit tells the sheet
        Pump();
    }
    // The tree as "text" or "*text" (bold), children indented by two blanks.
    std::vector<std::wstring> Shown() {
        std::vector<std::wstring> shown;
        CTreeCtrl& tree = Tree();
        // Goes through siblings in a loop and into children by recursion; a null child ends the
        // inner call at once. An empty tree gives an empty list.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                const bool bold = (tree.GetItemState(item, TVIS_BOLD) & TVIS_BOLD) != 0;
                shown.push_back(std::wstring(static_cast<std::size_t>(depth) * 2, L' ') + (bold ? L"*" : L"") +
                                tree.GetItemText(item).GetString());
                if (tree.GetChildItem(item)) {
                    // A collapsed parent would hide children that the list reports as shown, so
                    // each item with children must be expanded.
                    EXPECT_TRUE(tree.GetItemState(item, TVIS_EXPANDED) & TVIS_EXPANDED) << shown.back().size();
                }
                walk(tree.GetChildItem(item), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return shown;
    }

    gdi_test::ResourceModule resources_;
    HINSTANCE module_ = nullptr;
    HINSTANCE previous_ = nullptr;
    CSearchableTreePropertyPage general{400}, curves{401}, files{402};
    // The sheet is given the pages' addresses. Being declared after them, it is destroyed before
    // them.
    OptionsSheet sheet{L"Options"};
};

using Lines = std::vector<std::wstring>;

TEST_F(SearchableSheet, PageTemplatesGiveTheirCaptions) {
    EXPECT_EQ(sheet.ParseDialogTemplate(0), CString(L"&Name:"));
    EXPECT_EQ(sheet.ParseDialogTemplate(1), CString(L"Line &colour Width 2:"));
    EXPECT_EQ(sheet.ParseDialogTemplate(2), CString(L"Browse..."));
    // An index below zero or past the last page gives an empty text.
    EXPECT_EQ(sheet.ParseDialogTemplate(-1), CString());
    EXPECT_EQ(sheet.ParseDialogTemplate(3), CString());

    // The compiled (extended) template and every cut of it.
    HRSRC resource = ::FindResourceW(module_, MAKEINTRESOURCEW(401), RT_DIALOG);
    ASSERT_NE(resource, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module_, resource)));
    const Bytes whole(bytes, bytes + ::SizeofResource(module_, resource));
    EXPECT_EQ(Captions(whole), CString(L"Line &colour Width 2:"));
    // A cut may lose captions but must not return part of one or anything else; an empty result is
    // allowed at each length.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const CString got = Captions(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        EXPECT_TRUE(got.IsEmpty() || got == L"Line &colour" || got == L"Line &colour Width 2:") << size;
    }
}

TEST_F(SearchableSheet, SearchBoxSitsAboveTheTreeWithItsCue) {
    CRect edit, tree;
    ::GetWindowRect(Edit(), &edit);
    Tree().GetWindowRect(&tree);
    EXPECT_EQ(edit.left, tree.left);
    EXPECT_EQ(edit.right, tree.right);
    // The tree was moved down to make room: it starts four DPI-scaled units below the box and
    // keeps the same left and right edges.
    EXPECT_EQ(tree.top, edit.bottom + GraphEx_ScaleByDpi(4));
    EXPECT_GE(edit.Height(), GraphEx_ScaleByDpi(24));
    wchar_t cue[32] = {};
    ::SendMessageW(Edit(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), 32);
    EXPECT_EQ(std::wstring(cue), L"Search");
    EXPECT_EQ(Shown(), (Lines{L"General", L"Display", L"  Curves", L"Files"}));
}

TEST_F(SearchableSheet, TypingFiltersToThePagesWhoseTextsHoldEveryWord) {
    // Files is made active first because the search for "colour" removes its item. That shows
    // whether filtering changes the page.
    ASSERT_TRUE(sheet.SetActivePage(2));
    ::SetFocus(Edit());
    Type(L"colour");
    EXPECT_EQ(Shown(), (Lines{L"Display", L"  *Curves"}));  // by the check box's label
    EXPECT_EQ(sheet.GetActiveIndex(), 2);                  // filtering shows no other page

    // Words match inside other words and in any order: "e" finds "General", and "col lin" finds
    // "Line &colour". Page titles count too, as "curves" shows. All words must be on one page:
    // "name" is on General and "colour" on Curves, so together they find nothing. Display appears
    // without bold, as the parent of a match.
    const struct {
        const wchar_t* search;
        Lines shown;
    } cases[] = {
        {L"col lin", {L"Display", L"  *Curves"}},
        {L"2", {L"General", L"Display", L"  Curves", L"Files"}},  // digits only: nothing to filter by
        {L"display", {}},                                        // a grouping item alone is not shown
        {L"curves", {L"Display", L"  *Curves"}},
        {L"e", {L"*General", L"Display", L"  *Curves", L"*Files"}},
        {L"brow", {L"*Files"}},
        {L"name colour", {}},
        {L"", {L"General", L"Display", L"  Curves", L"Files"}},
    };
    // The cases run one after another on the same sheet, so each also checks the change from the
    // result before, such as from an empty tree to "curves".
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Search(cases[i].search);
        EXPECT_EQ(Shown(), cases[i].shown) << "case " << i;
    }
    Search(L"files");
    // The item data holds the page index.
    EXPECT_EQ(static_cast<int>(Tree().GetItemData(Tree().GetSelectedItem())), 2);  // the active page's item

    // Clearing the box by keys brings every item back, expanded and not bold.
    ::SetFocus(Edit());
    // Backspace deletes before the caret, so End puts the caret behind the text first. Five
    // backspaces then remove "files".
    platform::SimulateKey(VK_END, true);
    platform::SimulateKey(VK_END, false);
    Type(L"\b\b\b\b\b");
    EXPECT_EQ(Shown(), (Lines{L"General", L"Display", L"  Curves", L"Files"}));
}

TEST_F(SearchableSheet, AUserFindsASettingByItsLabelAndMovesBetweenPagesByKeys) {
    auto click = [&](HWND window, CPoint client) {
        // Each click comes a second after the one before, so that two clicks are not taken for a
        // double click. The variable is static so that the time keeps rising from call to call.
        static DWORD time = 50000;
        time += 1000;
        POINT at = client;
        ::ClientToScreen(window, &at);
        platform::SimulateMouseMove(at, time);
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, time);
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, time);
        Pump();
    };
    // The held keys go down before the main key and come up after it, so the sheet sees them as
    // pressed when the main key arrives.
    auto press = [&](std::initializer_list<int> held, int vk) {
        for (int key : held)
            platform::SimulateKey(key, true);
        platform::SimulateKey(vk, true);
        platform::SimulateKey(vk, false);
        for (int key : held)
            platform::SimulateKey(key, false);
        Pump();
    };
    click(Edit(), CPoint(10, 8));
    EXPECT_EQ(::GetFocus(), Edit());
    Type(L"colour");
    CTreeCtrl& tree = Tree();
    // After the filter the first root is Display, and its first child is Curves.
    const HTREEITEM found = tree.GetChildItem(tree.GetRootItem());
    ASSERT_NE(found, nullptr);
    CRect item;
    // TRUE asks for the rectangle of the text alone, so its centre is a point on the label.
    ASSERT_TRUE(tree.GetItemRect(found, &item, TRUE));
    click(tree.m_hWnd, item.CenterPoint());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    // The check box below is looked up in the page's window, which must exist by now.
    ASSERT_NE(curves.m_hWnd, nullptr);
    EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(curves.m_hWnd, 1002)));  // the "Line colour" box
    control_test::LookAtIt("ORVALEN_SHEET_LOOK_MS");

    click(Edit(), CPoint(10, 8));
    press({}, VK_END);
    Type(L"\b\b\b\b\b\b");
    EXPECT_EQ(Shown(), (Lines{L"General", L"Display", L"  Curves", L"Files"}));
    tree.SetFocus();
    // Ctrl+Page Down goes from page 1 to 2, and Ctrl+Tab wraps from the last page to the first.
    press({VK_CONTROL}, VK_NEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    press({VK_CONTROL}, VK_TAB);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The next item below General is Display, which has no page of its own; the sheet must still
    // end on Curves, the page beneath it.
    press({}, VK_DOWN);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    press({VK_CONTROL, VK_SHIFT}, VK_TAB);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
}

}  // namespace

}  // namespace searchable_tree_property_sheet_test
