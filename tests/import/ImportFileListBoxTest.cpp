// The import's file list hosted in a test window that stands for the import
// dialog: its row height, the Settings button it draws into the one selected
// unfinished row (placement, press, capture, release inside and outside, hot
// and pushed looks), the message link, Ctrl+A and Ctrl+I, scrolling a row
// into view, and file sizes taken without opening the file. Driven by
// simulated mouse and keys, the pixels read where they matter.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CImportErrorDlg.h"
#include "import/dialogs/CImportFileListBox.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"
#include "resources/resource.h"
#include "tests/import/ImportDialogSupport.h"
#include "tests/support/PumpMessages.h"

namespace import_file_list_box_test {

namespace {

using import_dialog_test::Script;

constexpr int kListId = 1189;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

// The import dialog's part: the list's parent, counting its calls.
class Host : public CWnd, public IImportFileListBoxParent {
public:
    void OnFileListChanged() override { ++changes; }
    int ShowItemSettings() override {
        ++settings;
        return 0;
    }

    CImportFileListBox list;
    int changes = 0;
    int settings = 0;

protected:
    afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
        if (id == kListId)
            list.MeasureItem(measure);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Host, CWnd)
    ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

int RowHeightOfUiFont() {
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    return 2 * metrics.tmHeight + 2 * metrics.tmExternalLeading + 5;
}

class FileList : public ::testing::Test {
public:
    void SetUp() override {
        // The interface fonts: plain, bold and underlined.
        GraphEx_Init();
        m_modules.Load({{"import_scripted", "scripted.orvx", {}}});
        ASSERT_EQ(GetImportManager().GetCount(), 1);
        m_module = GetImportManager().GetAt(0);
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalen-file-list-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
        platform::SetMessageBoxAnswerer(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A host with a list of the rows' height times rows, and files a.trc, b.trc ...
    void MakeList(int visibleRows, int files) {
        m_rowHeight = RowHeightOfUiFont();
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"", WS_POPUP | WS_VISIBLE, 100, 100, 560,
                                    visibleRows * m_rowHeight + 40, nullptr, nullptr));
        ASSERT_TRUE(m_host.list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_EXTENDEDSEL |
                                           LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                                       CRect(0, 0, 540, visibleRows * m_rowHeight), &m_host, kListId));
        m_host.list.SetListParent(&m_host);
        m_host.list.SetButtonSize(kButtonWidth, kButtonHeight);
        for (int i = 0; i < files; ++i)
            ASSERT_NE(m_host.list.AddItem(Path(std::string(1, static_cast<char>('a' + i)) + ".trc").c_str(), m_module),
                      nullptr);
        m_host.list.SetSel(-1, FALSE);
        m_host.list.SetTopIndex(0);
        test::PumpMessages();
    }

    std::wstring Path(const std::string& name) const { return platform::NativeToWide((m_folder / name).native()); }

    // A point of a row in screen coordinates (x from the row's left).
    POINT RowPoint(int row, int x = 5) {
        RECT r{};
        m_host.list.GetItemRect(row, &r);
        POINT at{r.left + x, (r.top + r.bottom) / 2};
        m_host.list.ClientToScreen(&at);
        return at;
    }
    POINT ListPoint(CPoint client) {
        POINT at{client.x, client.y};
        m_host.list.ClientToScreen(&at);
        return at;
    }
    // Presses a second apart: never a double click.
    void Down(POINT at) {
        platform::SimulateMouseButton(platform::MouseButton::Left, true, at, m_time += 1000);
        test::PumpMessages();
    }
    void Up(POINT at) {
        platform::SimulateMouseButton(platform::MouseButton::Left, false, at, m_time += 10);
        test::PumpMessages();
    }
    void Move(POINT at) {
        platform::SimulateMouseMove(at, m_time += 10);
        test::PumpMessages();
    }
    void Click(int row) {
        Down(RowPoint(row));
        Up(RowPoint(row));
    }
    // The button's rectangle on the list's client area now.
    CRect ButtonNow() {
        CRect rect = m_host.list.GetSettingsButtonRect();
        rect.OffsetRect(0, -m_host.list.GetTopIndex() * m_rowHeight);
        return rect;
    }

    import_dialog_test::ImportModules m_modules;
    CImportDllInfo* m_module = nullptr;
    std::filesystem::path m_folder;
    Host m_host;
    int m_rowHeight = 0;
    DWORD m_time = 100000;
};

TEST_F(FileList, SizesComeFromTheAttributesWithoutOpeningTheFile) {
    std::ofstream(m_folder / "empty.trc").close();
    std::ofstream(m_folder / "full.trc") << std::string(300, 'x');
    std::ofstream(m_folder / "n\xff\xfe.trc") << std::string(200, 'x');  // a name that is not UTF-8
    ASSERT_EQ(::mkfifo((m_folder / "pipe.trc").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::int64_t size;
    };
    const Case cases[] = {
        {"empty.trc", 1}, {"missing.trc", 1}, {"pipe.trc", 1}, {"full.trc", 300}, {"n\xff\xfe.trc", 200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A FIFO that were opened would block here: nothing writes to it.
        ImportFileItem item(Path(c.name).c_str(), m_module);
        EXPECT_EQ(item.size, c.size);
        EXPECT_EQ(item.text, L"Older Orvalen Trace (*.trc)");
        EXPECT_NE(item.filter, nullptr);
        EXPECT_EQ(item.state, ImportFileItem::kPending);
        EXPECT_EQ(item.percent, -1);
    }
}

TEST_F(FileList, RowsAreTwoLinesOfTheInterfaceFontHighAndAddedRowsAreSelected) {
    MakeList(4, 2);
    EXPECT_EQ(m_host.list.GetItemHeight(0), RowHeightOfUiFont());
    ImportFileItem* added = m_host.list.AddItem(Path("c.trc").c_str(), m_module);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(m_host.list.GetItem(2), added);
    EXPECT_TRUE(m_host.list.GetSel(2));
    m_host.list.DeleteItem(0);
    EXPECT_EQ(m_host.list.GetCount(), 2);
    EXPECT_EQ(m_host.list.GetItem(1), added);
}

TEST_F(FileList, TheSettingsButtonShowsOnlyForOneUnfinishedRowChosenAsOne) {
    struct Case {
        const char* name;
        std::function<void(FileList&)> act;
        bool visible;
        bool enabled;
        int row;  // the row the button stands in (unscrolled)
    };
    const std::vector<Case> cases = {
        {"one row clicked", [](FileList& t) { t.Click(1); }, true, true, 1},
        {"selection shrunk to one row before the release",
         [](FileList& t) {
             t.Down(t.RowPoint(0));
             t.Move(t.RowPoint(2));
             t.Move(t.RowPoint(0));
             t.Up(t.RowPoint(0));
         },
         false, true, 0},
        {"two rows selected",
         [](FileList& t) {
             t.Click(0);
             platform::SimulateKey(VK_CONTROL, true);
             t.Click(1);
             platform::SimulateKey(VK_CONTROL, false);
             test::PumpMessages();
         },
         false, true, 0},
        {"a finished row",
         [](FileList& t) {
             t.m_host.list.GetItem(2)->state = ImportFileItem::kFinished;
             t.Click(2);
         },
         false, true, 2},
        {"a filter without settings",
         [](FileList& t) {
             Script().hasSettings = false;
             t.Click(1);
         },
         true, false, 1},
        {"after scrolling",
         [](FileList& t) {
             t.m_host.list.SetTopIndex(3);
             test::PumpMessages();
             t.Click(4);
         },
         true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Script().hasSettings = true;
        MakeList(3, 6);
        c.act(*this);
        EXPECT_EQ(m_host.list.IsSettingsButtonVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(m_host.list.IsSettingsButtonEnabled(), c.enabled);
            const CRect button = m_host.list.GetSettingsButtonRect();
            const int rowTop = c.row * m_rowHeight;
            EXPECT_EQ(button.top, rowTop + (m_rowHeight - kButtonHeight) / 2);
            EXPECT_EQ(button.Height(), kButtonHeight);
            EXPECT_EQ(button.Width(), kButtonWidth);
            CRect client;
            m_host.list.GetClientRect(&client);
            EXPECT_EQ(client.right - button.right, button.top - rowTop);
            // The button is drawn where it stands: its face differs from the row beside it.
            const CRect now = ButtonNow();
            EXPECT_NE(platform::GetWindowPixel(m_host.list.m_hWnd, now.left + 3, now.CenterPoint().y),
                      platform::GetWindowPixel(m_host.list.m_hWnd, now.left - 40, now.top + 1));
        }
        if (std::string(c.name) == "selection shrunk to one row before the release") {
            Click(0);
            EXPECT_TRUE(m_host.list.IsSettingsButtonVisible());
        }
        m_host.DestroyWindow();
    }
}

TEST_F(FileList, TheButtonIsPressedCapturedAndClickedOnlyOnAReleaseInside) {
    MakeList(3, 3);
    Click(1);
    ASSERT_TRUE(m_host.list.IsSettingsButtonVisible());
    const CRect button = ButtonNow();
    const POINT inside = ListPoint(button.CenterPoint());
    const POINT outside = ListPoint(CPoint(button.left - 30, button.CenterPoint().y));
    // The face as drawn: plain, hot, pushed.
    auto face = [&] {
        RedrawWindow(m_host.list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return platform::GetWindowPixel(m_host.list.m_hWnd, button.left + 4, button.top + 4);
    };
    const COLORREF plain = face();
    // Hot while the pointer is over it.
    Move(inside);
    EXPECT_TRUE(m_host.list.IsSettingsButtonHot());
    const COLORREF hot = face();
    Move(outside);
    EXPECT_FALSE(m_host.list.IsSettingsButtonHot());
    EXPECT_EQ(face(), plain);
    // Pressed: captured and pushed; the pushed look follows the pointer.
    const int changes = m_host.changes;
    Down(inside);
    EXPECT_TRUE(m_host.list.IsSettingsButtonPushed());
    EXPECT_EQ(CWnd::GetCapture(), &m_host.list);
    const COLORREF pushed = face();
    EXPECT_NE(pushed, plain);
    EXPECT_NE(pushed, hot);
    Move(outside);
    EXPECT_FALSE(m_host.list.IsSettingsButtonPushed());
    Move(inside);
    EXPECT_TRUE(m_host.list.IsSettingsButtonPushed());
    Up(inside);
    EXPECT_EQ(m_host.settings, 1);
    EXPECT_FALSE(m_host.list.IsSettingsButtonPushed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The list never saw the presses: the selection stayed.
    EXPECT_EQ(m_host.changes, changes);
    EXPECT_EQ(m_host.list.GetSelCount(), 1);
    // Released outside: no click.
    Down(inside);
    Move(outside);
    Up(outside);
    EXPECT_EQ(m_host.settings, 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(FileList, AMessageLinkOpensTheMessagesAndTheListDoesNotSeeThePress) {
    MakeList(3, 3);
    ImportFileItem* item = m_host.list.GetItem(2);
    item->state = ImportFileItem::kFailed;
    item->text = LoadText(IDS_IMPORT_ERRORS);
    item->showMessages = true;
    item->filter->AddMessageText(true, 3, false, L"Block 7 could not be read.");
    Click(0);
    std::vector<std::wstring> headlines;
    std::vector<int> rows;
    platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& request) {
        if (request.dialog != nullptr) {
            wchar_t text[256] = {};
            GetDlgItemTextW(request.dialog, IDC_IMPORT_MESSAGE_HEADLINE, text, 256);
            headlines.push_back(text);
            rows.push_back(static_cast<int>(
                SendMessageW(GetDlgItem(request.dialog, IDC_IMPORT_MESSAGE_LIST), LB_GETCOUNT, 0, 0)));
            return IDCLOSE;
        }
        return IDOK;
    });
    RECT r{};
    m_host.list.GetItemRect(2, &r);
    // The second line, where the link's text stands.
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const CPoint onLink(r.left + 30 + 4, r.top + metrics.tmHeight + 6 + 2);
    int index = -1;
    EXPECT_TRUE(m_host.list.HitTestMessageLink(onLink, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(m_host.list.HitTestMessageLink(CPoint(r.left + 30 + 4, r.top + 2), index));
    // The pointer over the link is a hand.
    Move(ListPoint(onLink));
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND));
    Down(ListPoint(onLink));
    Up(ListPoint(onLink));
    EXPECT_EQ(headlines, std::vector<std::wstring>{LoadText(IDS_IMPORT_ERRORS).GetString()});
    EXPECT_EQ(rows, std::vector<int>{1});
    EXPECT_TRUE(m_host.list.GetSel(0));
    EXPECT_FALSE(m_host.list.GetSel(2));
}

TEST_F(FileList, CtrlAAndCtrlISelectAllAndInvert) {
    struct Case {
        const char* name;
        std::vector<int> before;
        WPARAM character;
        std::vector<int> after;
    };
    const Case cases[] = {
        {"Ctrl+A", {1}, 1, {0, 1, 2, 3, 4}},
        {"Ctrl+I", {1, 3}, 9, {0, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeList(5, 5);
        for (const int row : c.before)
            m_host.list.SetSel(row, TRUE);
        const int changes = m_host.changes;
        platform::SimulateKey(VK_CONTROL, true);
        test::PumpMessages();
        MSG message{m_host.list.m_hWnd, WM_CHAR, c.character, 0, 0, {}};
        m_host.list.PreTranslateMessage(&message);
        platform::SimulateKey(VK_CONTROL, false);
        test::PumpMessages();
        std::vector<int> selected;
        for (int i = 0; i < m_host.list.GetCount(); ++i)
            if (m_host.list.GetSel(i))
                selected.push_back(i);
        EXPECT_EQ(selected, c.after);
        EXPECT_EQ(m_host.changes, changes + 1);
        // Redrawing is on again: a repaint draws the rows.
        EXPECT_FALSE(m_host.list.GetStyle() & LBS_NOREDRAW);
        EXPECT_FALSE(m_host.list.IsSettingsButtonVisible());
        m_host.DestroyWindow();
    }
}

TEST_F(FileList, EnsureVisibleScrollsTheLeastThatShowsTheRow) {
    struct Case {
        int index;
        int top;
    };
    const Case cases[] = {{2, 2}, {4, 4}, {6, 4}, {7, 5}, {9, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        MakeList(3, 10);
        m_host.list.SetTopIndex(4);
        m_host.list.EnsureVisible(c.index);
        EXPECT_EQ(m_host.list.GetTopIndex(), c.top);
        m_host.DestroyWindow();
    }
}

// Five rows as the import shows them: pending and selected with its Settings
// button, finished, finished with warnings (a blue underlined link), failed,
// and one at 50 % with its progress bar. Saved as import-file-list.png (kept
// in ORVALEN_PICTURE_DIR when set).
TEST_F(FileList, RowsDrawTheirStateIconsPathsLinksBarsAndTheButton) {
    MakeList(5, 5);
    CImportFileListBox& list = m_host.list;
    list.GetItem(1)->state = ImportFileItem::kFinished;
    for (const int row : {2, 3}) {
        ImportFileItem* item = list.GetItem(row);
        item->state = row == 2 ? ImportFileItem::kFinishedWithWarnings : ImportFileItem::kFailed;
        item->text = LoadText(row == 2 ? IDS_IMPORT_WARNINGS : IDS_IMPORT_ERRORS);
        item->showMessages = true;
    }
    list.GetItem(4)->percent = 50;
    Click(0);
    ASSERT_TRUE(list.IsSettingsButtonVisible());
    RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const HWND window = list.m_hWnd;
    auto pixel = [&](int x, int y) { return platform::GetWindowPixel(window, x, y); };
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    auto rowRect = [&](int row) {
        CRect r;
        list.GetItemRect(row, &r);
        return r;
    };
    auto iconSample = [&](int row) { return pixel(11, rowRect(row).top + (m_rowHeight - 32) / 2 + 24); };
    // Icons: none for the pending row, the finished tick green, the warning yellow, the error red.
    const COLORREF pendingBackground = pixel(26, rowRect(0).top + 3);
    EXPECT_EQ(iconSample(0), pendingBackground);
    EXPECT_GT(GetGValue(iconSample(1)), GetRValue(iconSample(1)) + 40);
    EXPECT_GT(GetGValue(iconSample(2)), 150);
    EXPECT_LT(GetBValue(iconSample(2)), 80);
    EXPECT_GT(GetRValue(iconSample(3)), 150);
    EXPECT_LT(GetGValue(iconSample(3)), 120);
    // Each row's first line holds the bold path: dark ink right of the icon.
    auto inkIn = [&](const CRect& area, auto&& test) {
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += test(pixel(x, y)) ? 1 : 0;
        return count;
    };
    auto dark = [](COLORREF c) { return GetRValue(c) < 100 && GetGValue(c) < 100 && GetBValue(c) < 100; };
    auto blue = [](COLORREF c) { return GetBValue(c) > 200 && GetRValue(c) < 90 && GetGValue(c) < 90; };
    for (const int row : {1, 2, 3, 4}) {
        const CRect r = rowRect(row);
        EXPECT_GT(inkIn(CRect(30, r.top + 1, 200, r.top + m_rowHeight / 2), dark), 20) << row;
    }
    // The warning's second line is a blue link with its underline: a run of
    // blue across 20 pixels on one line.
    const CRect warning = rowRect(2);
    const CRect secondLine(30, warning.top + m_rowHeight / 2, 300, warning.bottom - 1);
    EXPECT_GT(inkIn(secondLine, blue), 40);
    bool underline = false;
    for (int y = secondLine.top; y < secondLine.bottom && !underline; ++y)
        underline = inkIn(CRect(40, y, 60, y + 1), blue) == 20;
    EXPECT_TRUE(underline);
    // The bar: filled on its left half, empty on its right half.
    const CRect running = rowRect(4);
    const int barY = running.top + m_rowHeight / 2 + metrics.tmHeight / 2;
    CRect client;
    list.GetClientRect(&client);
    const int barLeft = 30, barRight = client.right - 16 - kButtonWidth;
    EXPECT_NE(pixel(barLeft + 10, barY), pixel(barRight - 10, barY));
    EXPECT_EQ(pixel(barLeft + (barRight - barLeft) / 4, barY), pixel(barLeft + 10, barY));
    // The button in the selected row: its face is not the row's background.
    const CRect button = ButtonNow();
    EXPECT_NE(pixel(button.left + 4, button.top + 3), pixel(button.left - 6, button.top + 3));
    const char* keepIn = std::getenv("ORVALEN_PICTURE_DIR");
    const std::filesystem::path picture = keepIn ? std::filesystem::path(keepIn) / "import-file-list.png"
                                                 : m_folder / "import-file-list.png";
    EXPECT_TRUE(platform::SaveWindowPicture(window, picture.wstring()));
    EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

}  // namespace

}  // namespace import_file_list_box_test
