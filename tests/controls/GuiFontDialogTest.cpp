// Dialogs and property sheets in the interface font, and the resizable
// dialog, run from templates compiled in the test.
#include <gtest/gtest.h>

#include "controls/CGuiFontDialog.h"
#include "controls/CGuiFontPropertySheet.h"
#include "controls/CResizableDialog.h"
#include "foundation/renderer/GraphEx.h"
#include "platform/tests/gdi/ResourceModule.h"
#include "platform/user/messagebox.h"
#include "platform/win32/dialog_template.h"
#include "tests/support/PumpMessages.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace gui_font_dialog_test {

namespace {

// Opens real dialogs and sheets from templates compiled out of resource script text, and measures
// their fonts, sizes and control places. SetUp makes the compiled module the resource source; a
// test then hands a function to Answer and calls DoModal, which runs that function with the open
// window's handle and, for a dialog, gives back the function's result. Checks on a modal window
// therefore sit inside the answer, or use values copied out of it. The resource handle and the
// answerer outlast a single dialog, so TearDown puts them back. Point sizes and in-place template
// rewriting are checked without opening a window.
constexpr UINT IDD_PLAIN = 100;
constexpr UINT IDD_RESIZABLE = 200;
constexpr UINT IDD_LARGER_THAN_THE_SCREEN = 210;
constexpr UINT IDD_LARGER_WITH_A_SIZING_BORDER = 211;
constexpr UINT IDD_WIDER_THAN_THE_SCREEN = 212;
constexpr UINT IDD_PAGE_ONE = 300;
constexpr UINT IDD_PAGE_TWO = 301;
constexpr int IDC_LIST = 1001;
constexpr int IDC_NAME = 1002;
constexpr int IDC_LABEL = 1003;

// The script spells the dialog and control ids as plain numbers, so they must stay equal to the
// constants above, such as 1001 for IDC_LIST. A control whose number differs would not be found by
// GetDlgItem.
const char kScript[] = R"(
100 DIALOGEX 0, 0, 160, 80
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Plain"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 100, 60, 50, 14
END

200 DIALOGEX 0, 0, 200, 120
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Resizable"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    LTEXT           "Name:", 1003, 7, 9, 30, 8
    EDITTEXT        1002, 40, 7, 100, 14, ES_AUTOHSCROLL
    LISTBOX         1001, 7, 30, 140, 60, WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT
    DEFPUSHBUTTON   "OK", IDOK, 90, 100, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 143, 100, 50, 14
END

300 DIALOGEX 0, 0, 150, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "First"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    LTEXT           "One", IDC_STATIC, 7, 7, 40, 8
END

301 DIALOGEX 0, 0, 150, 60
STYLE DS_SETFONT | WS_CHILD | WS_CAPTION
CAPTION "Second"
FONT 8, "MS Sans Serif", 400, 0, 0x1
BEGIN
    LTEXT           "Two", IDC_STATIC, 7, 7, 40, 8
END
)";

// A resizable dialog's template of 1200 dialog units' width and this height,
// larger than any screen at least in width: a list over all of it but the
// buttons' row, OK and Cancel in the lower right corner.
struct LargeTemplate {
    UINT id;
    // Spliced as text into the STYLE line between DS_SETFONT and the popup styles, so it has to be
    // a style name the resource script knows.
    const char* style;
    int height;  // dialog units
    bool taller;  // than any screen the tests run on

    // The edges leave a margin of 7 units at the left, top and right. With a height of 700 the
    // list ends at 667 and the buttons start at 679; with 120 it is 87 and 99.
    RECT List() const { return RECT{7, 7, 1193, height - 33}; }
    RECT Ok() const { return RECT{1090, height - 21, 1140, height - 7}; }
    std::string Script() const {
        // A RECT holds edges, while the script wants x, y, width and height: OK in a template 700
        // high becomes "1090, 679, 50, 14".
        auto place = [](const RECT& r) {
            return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) +
                   ", " + std::to_string(r.bottom - r.top);
        };
        const RECT ok = Ok();
        // Cancel is OK moved right by 53 units, its width of 50 and a gap of 3, which puts its
        // right edge at 1193, level with the list's.
        const RECT cancel{ok.left + 53, ok.top, ok.right + 53, ok.bottom};
        return std::to_string(id) + " DIALOGEX 0, 0, 1200, " + std::to_string(height) + "\nSTYLE DS_SETFONT | " + style +
               " | WS_POPUP | WS_CAPTION | WS_SYSMENU\nCAPTION \"Large\"\nFONT 8, \"MS Sans Serif\", 400, 0, 0x1\n"
               "BEGIN\n    LISTBOX " + std::to_string(IDC_LIST) + ", " + place(List()) +
               ", WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT\n    DEFPUSHBUTTON \"OK\", IDOK, " + place(ok) +
               "\n    PUSHBUTTON \"Cancel\", IDCANCEL, " + place(cancel) + "\nEND\n";
    }
};
// Both SetUp and the work area test walk this table, so a new row is compiled and tested without
// further code. Its id must be unused by the other templates, because they all go into one script.
const LargeTemplate kLargeTemplates[] = {
    {IDD_LARGER_THAN_THE_SCREEN, "DS_MODALFRAME", 700, true},
    {IDD_LARGER_WITH_A_SIZING_BORDER, "WS_THICKFRAME", 700, true},
    {IDD_WIDER_THAN_THE_SCREEN, "DS_MODALFRAME", 120, false},
};

// The face of the font a window shows its text in.
std::wstring FaceOf(HWND window) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW logFont{};
    // A window that reports no font gives an empty face, which then fails the comparison with the
    // interface face. The font still belongs to the window and must not be deleted here.
    if (!font || !GetObjectW(font, sizeof(logFont), &logFont))
        return L"";
    return logFont.lfFaceName;
}

RECT RectIn(HWND dialog, HWND child) {
    RECT r{};
    GetWindowRect(child, &r);
    // A null source window means screen coordinates, and the count of 2 converts both corners of
    // the rectangle. The result is in the dialog's client coordinates, so it stays comparable when
    // the dialog itself moves.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

class GuiFont : public ::testing::Test {
protected:
    void SetUp() override {
        GraphEx_Init();
        // All templates are joined into one script and compiled once for each test, so an error in
        // one of them affects every test of this fixture.
        std::string script = kScript;
        for (const LargeTemplate& large : kLargeTemplates)
            script += large.Script();
        module_ = resources_.Compile(script);
        // Kept for TearDown: the resource handle is global to the program, and later tests must
        // not go on looking in this fixture's module.
        previousResources_ = AfxGetResourceHandle();
        AfxSetResourceHandle(module_);
    }
    void TearDown() override {
        // The stored answer holds this fixture's address and must be gone before the fixture is
        // destroyed.
        platform::SetMessageBoxAnswerer(nullptr);
        AfxSetResourceHandle(previousResources_);
        test::PumpMessages();
        GraphEx_Exit();
    }
    // Answers usually capture a test's locals by reference, so one may run only while those locals
    // exist. The returned number is the command the dialog ends with, such as IDOK.
    void Answer(std::function<int(HWND)> answer) {
        platform::SetMessageBoxAnswerer([this, answer](const platform::MessageBoxRequest& r) {
            ++asked_;
            return answer(r.dialog);
        });
    }
    static std::wstring GuiFace() { return GraphEx_GetUILogFont().lfFaceName; }

    gdi_test::ResourceModule resources_;
    HINSTANCE module_ = nullptr;
    HINSTANCE previousResources_ = nullptr;
    // How often an answer ran. Expectations inside an answer that is never called cannot fail, so
    // tests compare this count as well.
    int asked_ = 0;
};

// Gives the test access to the dialog's template pointer, so that it can read the converted
// template and compare its address between two runs.
class PlainDialog : public CGuiFontDialog {
public:
    explicit PlainDialog(UINT id) : CGuiFontDialog(id) {}
    LPCDLGTEMPLATE Template() const { return m_lpDialogTemplate; }
};

class Page : public CPropertyPage {
public:
    explicit Page(UINT id) : CPropertyPage(id) {}
};

// Counts the calls of a sheet callback.
int g_callbackCalls = 0;
// A sheet callback is a plain function pointer and cannot capture anything, hence the global
// counter. It is never reset here: a test sets it to 0 before each stretch it wants to count.
int CALLBACK CountingCallback(HWND, UINT, LPARAM) {
    ++g_callbackCalls;
    return 0;
}

}  // namespace

TEST(GuiFontPointSize, CharacterHeightInPointsTruncated) {
    struct Case {
        LONG height;
        int pixelsPerInch;
        int points;
    };
    // Points are height * 72 / pixels per inch with the fraction dropped: 16 at 120 gives 9.6 and
    // so 9, and 11 at 96 gives 8.25 and so 8. A resolution of 0 has to give 0 instead of a
    // division by zero.
    for (Case c : {Case{-12, 96, 9}, Case{-16, 120, 9}, Case{-11, 96, 8}, Case{-20, 144, 10}, Case{-12, 0, 0}}) {
        LOGFONTW font{};
        font.lfHeight = c.height;
        wcscpy(font.lfFaceName, L"Sans");
        EXPECT_EQ(GuiFontPointSize(font, c.pixelsPerInch), c.points) << c.height << " at " << c.pixelsPerInch;
    }

    // A positive height is the cell height: the internal leading comes off.
    LOGFONTW font{};
    font.lfHeight = -12;
    wcscpy(font.lfFaceName, L"Sans");
    // An information context is enough here, since the font is only measured and nothing is drawn.
    HDC display = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
    HFONT handle = CreateFontIndirectW(&font);
    HGDIOBJ previous = SelectObject(display, handle);
    TEXTMETRICW metrics{};
    ASSERT_TRUE(GetTextMetricsW(display, &metrics));
    // The font has to be out of the device context before it can be deleted.
    SelectObject(display, previous);
    DeleteObject(handle);
    DeleteDC(display);
    // Without internal leading the cell height and the character height would be equal, and the
    // check below would prove nothing.
    ASSERT_GT(metrics.tmInternalLeading, 0);
    // The font was made with a character height of 12, so the cell height less the leading is 12
    // again and must give 12 * 72 / 96 = 9 points.
    font.lfHeight = metrics.tmHeight;
    EXPECT_EQ(GuiFontPointSize(font, 96), 9) << "cell height " << metrics.tmHeight;
}

TEST_F(GuiFont, DialogRunsInTheInterfaceFontFromOneConversion) {
    PlainDialog dialog(IDD_PLAIN);
    std::vector<std::wstring> faces;
    Answer([&](HWND d) {
        faces.push_back(FaceOf(d));
        faces.push_back(FaceOf(GetDlgItem(d, IDOK)));
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // Read after the first run has ended, so the converted template has to outlive the window made
    // from it.
    const LPCDLGTEMPLATE converted = dialog.Template();
    ASSERT_NE(converted, nullptr);
    CString face;
    WORD points = 0;
    ASSERT_TRUE(CDialogTemplate::GetFont(converted, face, points));
    EXPECT_EQ(std::wstring(face), GuiFace());
    EXPECT_EQ(points, GuiFontPointSize(GraphEx_GetUILogFont(), DisplayPixelsPerInch()));

    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Template(), converted);  // the same copy, not a second one
    EXPECT_EQ(asked_, 2);
    // Two runs, each adding the face of the dialog and of its OK button. The button is asked
    // separately because a control carries its own font.
    ASSERT_EQ(faces.size(), 4u);
    for (const std::wstring& f : faces)
        EXPECT_EQ(f, GuiFace());
}

// A template larger than the work area of the dialog's monitor, in either
// axis or both, with a sizing border of its own (which the layer caps at
// creation) or without: the dialog starts as large as that work area allows
// and on it, cannot be made smaller than that, every control lies inside it
// by its anchor, and grown to the template's size the controls are back in
// their template places.
TEST_F(GuiFont, ResizableDialogLargerThanTheWorkAreaStartsWithinItWithEveryControl) {
    for (const LargeTemplate& large : kLargeTemplates) {
        // Adds the template's id to the message of a failure below, which would otherwise not tell
        // which of the templates it came from.
        SCOPED_TRACE(large.id);
        CResizableDialog dialog(large.id);
        Answer([&](HWND d) {
            MONITORINFO monitor{};
            // GetMonitorInfoW fails unless the structure's size is filled in first.
            monitor.cbSize = sizeof monitor;
            // Inside the answer only EXPECT checks will do: ASSERT leaves by a return without a
            // value, and this function returns an int.
            EXPECT_TRUE(GetMonitorInfoW(MonitorFromWindow(d, MONITOR_DEFAULTTONEAREST), &monitor));
            const RECT work = monitor.rcWork;
            const SIZE room{work.right - work.left, work.bottom - work.top};
            // The template's window size in this dialog's pixels.
            RECT wanted{0, 0, 1200, large.height};
            // Dialog units depend on the dialog's font, so the open dialog does the conversion and
            // the result fits the interface font.
            MapDialogRect(d, &wanted);
            // Turns the client size into a window size using the styles the dialog has now, which
            // may differ from the template's. The left and top edges can become negative, so sizes
            // are taken as differences below.
            AdjustWindowRectEx(&wanted, static_cast<DWORD>(GetWindowLongW(d, GWL_STYLE)), FALSE,
                               static_cast<DWORD>(GetWindowLongW(d, GWL_EXSTYLE)));
            const SIZE wantedSize{wanted.right - wanted.left, wanted.bottom - wanted.top};
            // Checks the test's own premise: on a screen wide enough for the template, nothing
            // would be cut down and the checks below would say little.
            EXPECT_GT(wantedSize.cx, room.cx) << "the template is wider than the work area";
            EXPECT_EQ(wantedSize.cy > room.cy, large.taller);

            RECT window{};
            GetWindowRect(d, &window);
            // Each axis is limited on its own: the template 120 units high keeps its full height
            // while its width is cut to the work area.
            EXPECT_EQ(window.right - window.left, std::min(wantedSize.cx, room.cx));
            EXPECT_EQ(window.bottom - window.top, std::min(wantedSize.cy, room.cy));
            EXPECT_GE(window.left, work.left);
            EXPECT_GE(window.top, work.top);
            EXPECT_LE(window.right, work.right);
            EXPECT_LE(window.bottom, work.bottom);

            MINMAXINFO limits{};
            // Sent directly, as the system does while a window is being sized, so the limits can
            // be read without dragging the frame.
            SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left) << "the smallest size is the start";
            EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);

            RECT client{};
            GetClientRect(d, &client);
            const RECT ok = RectIn(d, GetDlgItem(d, IDOK));
            const RECT cancel = RectIn(d, GetDlgItem(d, IDCANCEL));
            const RECT list = RectIn(d, GetDlgItem(d, IDC_LIST));
            for (const RECT& r : {ok, cancel, list}) {
                EXPECT_GE(r.left, 0);
                EXPECT_GE(r.top, 0);
                EXPECT_LE(r.right, client.right);
                EXPECT_LE(r.bottom, client.bottom);
            }
            EXPECT_LE(list.bottom, ok.top) << "the list ends above the buttons";
            EXPECT_LE(ok.right, cancel.left);

            // Grown to the template's size: the template's layout.
            SetWindowPos(d, nullptr, 0, 0, wantedSize.cx, wantedSize.cy, SWP_NOMOVE | SWP_NOZORDER);
            // The expected places come from the same functions that wrote the script, converted
            // with the dialog's own units, so an exact match can be asked for.
            RECT okPlace = large.Ok(), listPlace = large.List();
            MapDialogRect(d, &okPlace);
            MapDialogRect(d, &listPlace);
            const RECT okNow = RectIn(d, GetDlgItem(d, IDOK));
            const RECT listNow = RectIn(d, GetDlgItem(d, IDC_LIST));
            EXPECT_TRUE(EqualRect(&okNow, &okPlace));
            EXPECT_TRUE(EqualRect(&listNow, &listPlace));
            return IDOK;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // Each template must have opened its dialog exactly once, otherwise the checks inside the
    // answer were skipped.
    EXPECT_EQ(asked_, static_cast<int>(std::size(kLargeTemplates)));
}

// No template in the compiled module has the id 4242. DoModal then reports -1, and the count of 0
// shows that no window reached the answer.
TEST_F(GuiFont, DialogWithoutItsTemplateShowsNothing) {
    CGuiFontDialog dialog(4242);
    Answer([](HWND) { return IDOK; });
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(asked_, 0);
}

// Registers the same callback for a modal and then a modeless sheet. After each has closed,
// SheetCallback is called by hand to see whether the callback is still on the list.
TEST_F(GuiFont, ModalSheetEmptiesTheCallbackListAndModelessSheetKeepsIt) {
    g_callbackCalls = 0;
    {
        CGuiFontPropertySheet sheet(L"Modal");
        Page page(IDD_PAGE_ONE);
        sheet.AddPage(&page);
        CGuiFontPropertySheet::AddCallback(&CountingCallback);
        std::wstring sheetFace, pageFace;
        DWORD style = 0;
        Answer([&](HWND d) {
            // Style and faces are copied out while the sheet is open, because its window no longer
            // exists once DoModal returns.
            style = static_cast<DWORD>(GetWindowLongW(d, GWL_STYLE));
            sheetFace = FaceOf(d);
            pageFace = FaceOf(reinterpret_cast<HWND>(SendMessageW(d, PSM_GETCURRENTPAGEHWND, 0, 0)));
            return IDCANCEL;
        });
        sheet.DoModal();
        // Masking both bits and comparing with one checks two things at once: the system menu is
        // there and the context help button is not.
        EXPECT_EQ(style & (WS_SYSMENU | DS_CONTEXTHELP), static_cast<DWORD>(WS_SYSMENU));  // the modal frame
        EXPECT_EQ(sheetFace, GuiFace());
        EXPECT_EQ(pageFace, GuiFace());
    }
    EXPECT_GT(g_callbackCalls, 0);
    g_callbackCalls = 0;
    // Set to 0 just before, the counter shows only this call; it stays 0 because the list is empty
    // after the modal run.
    CGuiFontPropertySheet::SheetCallback(nullptr, PSCB_INITIALIZED, 0);
    EXPECT_EQ(g_callbackCalls, 0);

    CGuiFontPropertySheet sheet(L"Modeless");
    Page page(IDD_PAGE_ONE);
    sheet.AddPage(&page);
    CGuiFontPropertySheet::AddCallback(&CountingCallback);
    ASSERT_TRUE(sheet.Create());
    EXPECT_GT(g_callbackCalls, 0);
    EXPECT_EQ(FaceOf(sheet.m_hWnd), GuiFace());
    sheet.DestroyWindow();
    g_callbackCalls = 0;
    CGuiFontPropertySheet::SheetCallback(nullptr, PSCB_INITIALIZED, 0);
    // Exactly 1: the callback added for the modeless sheet is still listed after the window is
    // gone, and the one from the modal sheet has not come back to make it 2.
    EXPECT_EQ(g_callbackCalls, 1);
}

TEST_F(GuiFont, PageAddedToAnOpenSheetShowsInTheInterfaceFont) {
    CGuiFontPropertySheet sheet(L"Open");
    Page first(IDD_PAGE_ONE);
    Page second(IDD_PAGE_TWO);
    sheet.AddPage(&first);
    ASSERT_TRUE(sheet.Create());
    // Added after Create, so this page misses whatever was done to the pages when the sheet was
    // built and needs the interface font by another way.
    sheet.AddPage(&second);
    EXPECT_EQ(sheet.GetPageCount(), 2);
    EXPECT_EQ(sheet.GetTabControl()->GetItemCount(), 2);
    // Page numbers start at 0, so this shows the second page. It has to be active before the sheet
    // can report its window as the current one.
    ASSERT_TRUE(sheet.SetActivePage(1));
    HWND shown = reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETCURRENTPAGEHWND));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, second.m_hWnd);
    EXPECT_EQ(FaceOf(shown), GuiFace());
    // The sheet works with the page objects themselves, which are locals here, so its window has
    // to close before they are destroyed.
    sheet.DestroyWindow();
}

TEST_F(GuiFont, SheetTemplateIsRewrittenOnlyWithinItsRoom) {
    // The sheet passes its template with room for a face of LF_FACESIZE
    // characters behind it; the buffers here are exactly that long, so any
    // write beyond them is caught.
    const std::wstring longest(LF_FACESIZE - 1, L'W');
    struct Case {
        const char* what;
        bool hasFont;
        std::wstring templateFace;
        std::wstring newFace;
        bool written;
    };
    // The room is 32 characters, 64 bytes. Going from "A" to 31 letters adds 60 bytes and fits. A
    // template without a font also needs 6 bytes for size, weight, italic and character set, so
    // the longest face with its terminator takes 70 and is refused, while "Sans" takes 16.
    const std::vector<Case> cases = {
        {"copy longer than the template", true, L"A", longest, true},
        {"copy shorter than the template", true, longest, L"A", true},
        {"no font before, longest face", false, L"", longest, false},
        {"no font before, short face", false, L"", L"Sans", true},
    };
    for (const Case& c : cases) {
        platform::DialogTemplate t;
        t.version = 1;
        t.signature = 0xFFFF;
        // The style bit and hasFont must agree, since the bit tells a reader of the template
        // whether font data follows the title.
        t.style = WS_POPUP | WS_CAPTION | (c.hasFont ? DS_SETFONT : 0);
        t.cx = 200;
        t.cy = 100;
        t.title = L"Sheet";
        t.hasFont = c.hasFont;
        t.pointSize = 8;
        t.typeface = c.templateFace;
        platform::DialogItemTemplate button;
        button.style = WS_CHILD | WS_VISIBLE;
        button.id = IDOK;
        button.windowClass.isOrdinal = true;
        button.windowClass.ordinal = 0x80;
        button.title.text = L"OK";
        // The items lie behind the font data, so a face of another length moves them. Two items
        // show whether the whole rest was moved, not just the first.
        t.items = {button, button};
        const std::vector<BYTE> original = platform::WriteDialogTemplate(t);
        std::vector<BYTE> passed(original);
        // Counted in char16_t because template text is UTF-16 even where wchar_t is wider.
        passed.resize(original.size() + LF_FACESIZE * sizeof(char16_t), 0);  // UTF-16 characters
        const std::vector<BYTE> before = passed;

        LOGFONTW font{};
        font.lfHeight = -12;
        wcscpy(font.lfFaceName, c.newFace.c_str());
        auto* bytes = reinterpret_cast<DLGTEMPLATE*>(passed.data());
        EXPECT_EQ(CGuiFontPropertySheet::RewriteSheetTemplate(bytes, font, 96), c.written) << c.what;
        if (!c.written) {
            // A refusal must leave every byte as it was, the spare room included, so that the
            // sheet can still use its template unchanged.
            EXPECT_EQ(passed, before) << c.what;
            continue;
        }
        platform::DialogTemplate read;
        ASSERT_TRUE(platform::ReadDialogTemplate(passed.data(), passed.size(), &read)) << c.what;
        EXPECT_EQ(read.typeface, c.newFace) << c.what;
        // The template was written with 8 points; 9 is what a height of -12 gives at 96 pixels per
        // inch, so the size was replaced along with the face.
        EXPECT_EQ(read.pointSize, 9) << c.what;
        EXPECT_EQ(read.items.size(), 2u) << c.what;
        EXPECT_EQ(read.title, L"Sheet") << c.what;
    }
}

TEST_F(GuiFont, ResizableDialogStopsAtItsTemplateSizeAndReLaysOutItsControls) {
    CResizableDialog dialog(IDD_RESIZABLE);
    Answer([&](HWND d) {
        // The template asks for a modal frame, so the dialog has to exchange that style for a
        // sizing border itself.
        EXPECT_TRUE(GetWindowLongW(d, GWL_STYLE) & WS_THICKFRAME);
        EXPECT_FALSE(GetWindowLongW(d, GWL_STYLE) & DS_MODALFRAME);
        EXPECT_EQ(FaceOf(d), GuiFace());
        RECT created{};
        GetWindowRect(d, &created);
        RECT client{};
        GetClientRect(d, &client);

        // The smallest size the dialog may be dragged to is the one it was made with.
        MINMAXINFO limits{};
        SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
        EXPECT_EQ(limits.ptMinTrackSize.x, created.right - created.left);
        EXPECT_EQ(limits.ptMinTrackSize.y, created.bottom - created.top);

        // The grip: the only child with id 0, visible in the corner.
        HWND grip = nullptr;
        // Goes through the dialog's direct children. The template's controls all have ids other
        // than 0, so the search cannot take one of them for the grip.
        for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (GetDlgCtrlID(child) == 0)
                grip = child;
        EXPECT_NE(grip, nullptr);
        EXPECT_TRUE(IsWindowVisible(grip));

        const RECT ok = RectIn(d, GetDlgItem(d, IDOK));
        const RECT list = RectIn(d, GetDlgItem(d, IDC_LIST));
        const RECT name = RectIn(d, GetDlgItem(d, IDC_NAME));
        const RECT label = RectIn(d, GetDlgItem(d, IDC_LABEL));
        // The growth differs between the axes, 60 across and 40 down, so a layout that mixes them
        // up is noticed.
        SetWindowPos(d, nullptr, 0, 0, created.right - created.left + 60, created.bottom - created.top + 40,
                     SWP_NOMOVE | SWP_NOZORDER);
        const RECT okNow = RectIn(d, GetDlgItem(d, IDOK));
        const RECT listNow = RectIn(d, GetDlgItem(d, IDC_LIST));
        const RECT nameNow = RectIn(d, GetDlgItem(d, IDC_NAME));
        const RECT labelNow = RectIn(d, GetDlgItem(d, IDC_LABEL));
        // Each control stands for one kind of anchoring: OK moves with the corner, the list grows
        // both ways, the edit field grows only in width, and the label stays where it was.
        EXPECT_EQ(okNow.left, ok.left + 60);
        EXPECT_EQ(okNow.top, ok.top + 40);
        EXPECT_EQ(listNow.right, list.right + 60);
        EXPECT_EQ(listNow.bottom, list.bottom + 40);
        EXPECT_EQ(nameNow.right, name.right + 60);
        EXPECT_EQ(nameNow.top, name.top);
        EXPECT_TRUE(EqualRect(&labelNow, &label));
        RECT gripNow = RectIn(d, grip);
        // The frame keeps its thickness, so the client area grows by the same 60 and 40 as the
        // window, and the grip must end at its new corner.
        EXPECT_EQ(gripNow.right, client.right + 60);
        EXPECT_EQ(gripNow.bottom, client.bottom + 40);

        // Maximised the grip is hidden; restored it is back in the corner.
        ShowWindow(d, SW_MAXIMIZE);
        EXPECT_FALSE(IsWindowVisible(grip));
        ShowWindow(d, SW_RESTORE);
        EXPECT_TRUE(IsWindowVisible(grip));
        RECT restored{};
        // Measured again after restoring, so the grip is compared with the client area as it is
        // now and not with the size set earlier.
        GetClientRect(d, &restored);
        gripNow = RectIn(d, grip);
        EXPECT_EQ(gripNow.right, restored.right);
        EXPECT_EQ(gripNow.bottom, restored.bottom);
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(asked_, 1);
}

}  // namespace gui_font_dialog_test
