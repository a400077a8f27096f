// The dialog of an import's warnings and errors: one owner-drawn row per
// message in key order, each with its icon at the row's left and its text
// centred in its insets, cut after two lines; the list's three queries; the
// Close button's result. The rows are read from the pixels drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/StringTable.h"
#include "foundation/renderer/GraphEx.h"
#include "import/dialogs/CImportErrorDlg.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"

namespace import_message_dialog_test {

namespace {

// What a row shows, read from its pixels.
struct Row {
    int top = 0, height = 0;
    // The icon's colour at (12, 24) of the icon, off the cross and the mark,
    // and the rows of the list where the
    // icon's column shows icon colours (first and last).
    COLORREF iconSample = 0;
    int iconFirst = -1, iconLast = -1;
    // The text's ink (dark pixels right of the icon): its bounds in list
    // coordinates; -1 without ink.
    int inkLeft = -1, inkRight = -1, inkTop = -1, inkBottom = -1;
};

bool IsDark(COLORREF c) { return GetRValue(c) < 110 && GetGValue(c) < 110 && GetBValue(c) < 110; }
bool IsIconColour(COLORREF c) { return GetRValue(c) > 120 && GetBValue(c) < 90 && GetRValue(c) - GetBValue(c) > 80; }

std::vector<Row> ReadRows(HWND list) {
    RedrawWindow(list, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    RECT client{};
    GetClientRect(list, &client);
    std::vector<Row> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{};
        SendMessageW(list, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
        Row row;
        row.top = r.top;
        row.height = r.bottom - r.top;
        row.iconSample = platform::GetWindowPixel(list, 12 - 1, r.top + (row.height - 32) / 2 + 24);
        for (int y = r.top; y < r.bottom; ++y) {
            if (IsIconColour(platform::GetWindowPixel(list, 15, y))) {
                if (row.iconFirst < 0)
                    row.iconFirst = y;
                row.iconLast = y;
            }
        }
        // Inside the row's 1-pixel edge, which may hold the focus rectangle.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            for (int x = 31; x < client.right - 1; ++x) {
                if (!IsDark(platform::GetWindowPixel(list, x, y)))
                    continue;
                row.inkLeft = row.inkLeft < 0 ? x : std::min(row.inkLeft, x);
                row.inkRight = std::max(row.inkRight, x);
                row.inkTop = row.inkTop < 0 ? y : row.inkTop;
                row.inkBottom = y;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// Keys of the rows, from their item data.
std::vector<std::int32_t> RowKeys(HWND list) {
    std::vector<std::int32_t> keys;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        keys.push_back(reinterpret_cast<const ImportMessageEntry*>(SendMessageW(list, LB_GETITEMDATA, i, 0))->first);
    return keys;
}

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// Kept in ORVALEN_PICTURE_DIR when set, else saved and removed again.
void SavePicture(HWND window, const std::string& name) {
    const char* keepIn = std::getenv("ORVALEN_PICTURE_DIR");
    const std::filesystem::path path = keepIn ? std::filesystem::path(keepIn) / name
                                              : std::filesystem::temp_directory_path() /
                                                    (std::to_string(::getpid()) + "-" + name);
    EXPECT_TRUE(platform::SaveWindowPicture(window, path.wstring()));
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    if (!keepIn)
        std::filesystem::remove(path);
}

class MessageDialog : public ::testing::Test {
protected:
    void SetUp() override { GraphEx_Init(); }
    void TearDown() override { platform::SetMessageBoxAnswerer(nullptr); }

    // Shows the dialog; answer reads it and returns the button to press.
    INT_PTR Show(const ImportMessageList& messages, const CString& headline, std::function<int(HWND)> answer) {
        platform::SetMessageBoxAnswerer([answer](const platform::MessageBoxRequest& request) {
            return request.dialog ? answer(request.dialog) : IDOK;
        });
        CImportErrorDlg dialog(nullptr, &messages, headline);
        return dialog.DoModal();
    }
};

ImportMessageList Messages(const std::vector<std::tuple<std::int32_t, bool, const wchar_t*>>& entries) {
    ImportMessageList list;
    for (const auto& [key, error, text] : entries)
        list.emplace(key, std::make_pair(error, CString(text)));
    return list;
}

TEST_F(MessageDialog, ShowsOneRowPerMessageInKeyOrderAndTheQueriesClassifyTheList) {
    struct Case {
        const char* name;
        ImportMessageList messages;
        std::vector<std::int32_t> keys;
        bool errors, warnings, any;
    };
    const Case cases[] = {
        {"error and warning", Messages({{7, false, L"late warning"}, {-2, true, L"early error"}}), {-2, 7}, true, true,
         true},
        {"warnings only", Messages({{3, false, L"a"}, {1, false, L"b"}}), {1, 3}, false, true, true},
        {"empty", Messages({}), {}, false, false, false},
    };
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    const int rowHeight = 2 * metrics.tmHeight + 2 * metrics.tmExternalLeading + 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::int32_t> keys;
        std::wstring headline;
        std::vector<int> heights;
        const INT_PTR result = Show(c.messages, L"Headline", [&](HWND d) {
            const HWND list = GetDlgItem(d, IDC_IMPORT_MESSAGE_LIST);
            keys = RowKeys(list);
            headline = TextOf(d, IDC_IMPORT_MESSAGE_HEADLINE);
            for (int i = 0; i < static_cast<int>(keys.size()); ++i)
                heights.push_back(static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, i, 0)));
            return IDCLOSE;
        });
        EXPECT_EQ(result, IDCLOSE);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(headline, L"Headline");
        for (const int height : heights)
            EXPECT_EQ(height, rowHeight);
        EXPECT_EQ(c.messages.HasErrors(), c.errors);
        EXPECT_EQ(c.messages.HasWarnings(), c.warnings);
        EXPECT_EQ(c.messages.HasMessages(), c.any);
    }
}

TEST_F(MessageDialog, EscapeCancels) {
    const ImportMessageList messages = Messages({{1, true, L"x"}});
    EXPECT_EQ(Show(messages, L"", [](HWND) { return IDCANCEL; }), IDCANCEL);
}

// An error of one line and a warning of three: the icons at the row's left
// edge less one pixel, centred in the row; the error's line centred in its
// text area; the warning's first two lines shown from the area's top and the
// third cut; no ink outside the insets.
TEST_F(MessageDialog, RowsDrawTheirIconAndTextInsideTheirInsets) {
    std::wstring longText;
    for (int i = 0; i < 80; ++i)
        longText += L"word" + std::to_wstring(i) + L" ";
    const ImportMessageList messages = Messages({{1, true, L"Short error"}, {2, false, longText.c_str()}});
    TEXTMETRICW metrics{};
    GraphEx_GetUIFontMetrics(&metrics);
    std::vector<Row> rows;
    int width = 0;
    int textLines = 0;
    Show(messages, LoadText(IDS_IMPORT_ERRORS), [&](HWND d) {
        const HWND list = GetDlgItem(d, IDC_IMPORT_MESSAGE_LIST);
        rows = ReadRows(list);
        RECT client{};
        GetClientRect(list, &client);
        width = client.right;
        // How many lines the long text takes at the area's width.
        HDC dc = GetDC(list);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
        RECT area{0, 0, width - 34, 0};
        const int height = DrawTextW(dc, longText.c_str(), -1, &area, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        textLines = height / metrics.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(list, dc);
        SavePicture(list, "import-messages.png");
        return IDCLOSE;
    });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_GE(textLines, 3);
    const COLORREF errorCentre = rows[0].iconSample, warningCentre = rows[1].iconSample;
    EXPECT_GT(GetRValue(errorCentre), 150);  // red disc
    EXPECT_LT(GetGValue(errorCentre), 120);
    EXPECT_GT(GetGValue(warningCentre), 150);  // yellow triangle
    EXPECT_LT(GetBValue(warningCentre), 80);
    for (const Row& row : rows) {
        const int iconTop = row.top + (row.height - 32) / 2;
        EXPECT_NEAR(row.iconFirst, iconTop + 2, 2);
        EXPECT_LE(row.iconLast, iconTop + 31);
        ASSERT_GE(row.inkTop, 0);
        EXPECT_GE(row.inkLeft, 30);
        EXPECT_LT(row.inkRight, width - 4);
        EXPECT_GE(row.inkTop, row.top + 3);
        EXPECT_LT(row.inkBottom, row.top + row.height - 4);
    }
    // The single line sits in the middle of the text area.
    const Row& error = rows[0];
    const int areaMiddle = error.top + 3 + (error.height - 7) / 2;
    EXPECT_NEAR((error.inkTop + error.inkBottom) / 2, areaMiddle, 3);
    EXPECT_LT(error.inkBottom - error.inkTop, metrics.tmHeight);
    // The long text fills two lines from the area's top.
    const Row& warning = rows[1];
    EXPECT_LE(warning.inkTop, warning.top + 3 + metrics.tmHeight / 2);
    EXPECT_GT(warning.inkBottom - warning.inkTop, metrics.tmHeight);
    // ... and nothing of the third line shows.
    EXPECT_LT(warning.inkBottom, warning.top + 3 + 2 * metrics.tmHeight);
}

}  // namespace

}  // namespace import_message_dialog_test
