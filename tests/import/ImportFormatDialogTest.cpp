// The format dialog for a file that no import module recognised, driven as a
// person would: the formats of the loaded test libraries listed in sorted
// order, those of the chosen file-dialog filter left out, Skip gone for the
// last file of a batch, OK only once a format is picked, and its results.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "import/dialogs/CImportFormatDlg.h"
#include "platform/user/messagebox.h"
#include "platform/user/simulate.h"
#include "resources/resource.h"
#include "tests/import/ImportDialogSupport.h"
#include "tests/support/PumpMessages.h"

namespace import_format_dialog_test {

namespace {

using import_dialog_test::ImportModules;

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[512] = {};
    GetDlgItemTextW(dialog, id, text, 512);
    return text;
}

// The rows of the list: their texts and their modules' internal names.
std::vector<std::pair<std::wstring, std::wstring>> Rows(HWND list) {
    std::vector<std::pair<std::wstring, std::wstring>> rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        const auto* module = reinterpret_cast<CImportDllInfo*>(SendMessageW(list, LB_GETITEMDATA, i, 0));
        rows.emplace_back(text, module ? module->m_internalName.GetString() : L"?");
    }
    return rows;
}

// Clicks a row of the list with the mouse.
void ClickRow(HWND list, int row) {
    RECT r{};
    SendMessageW(list, LB_GETITEMRECT, row, reinterpret_cast<LPARAM>(&r));
    POINT at{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(list, &at);
    platform::SimulateMouseButton(platform::MouseButton::Left, true, at);
    platform::SimulateMouseButton(platform::MouseButton::Left, false, at);
    test::PumpMessages();
}

RECT WindowRectOf(HWND dialog, int id) {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, id), &r);
    return r;
}

// Three formats in two libraries: "Zeta" and "Alpha" of one, "Mid" of the other.
class FormatDialog : public ::testing::Test {
protected:
    void SetUp() override {
        m_modules.Load({{"import_multi", "multi.orvx", {L"Zeta format (*.zz)|*.zz", L"Alpha format (*.aa)|*.aa"}},
                        {"import_single", "single.orvx", {L"Mid format|*.mm"}}});
        CImportManager& imports = GetImportManager();
        ASSERT_EQ(imports.GetCount(), 3);
        for (INT_PTR i = 0; i < imports.GetCount(); ++i) {
            CString filter;
            std::unique_ptr<CImportFilter>(imports.GetAt(i)->CreateFilter(nullptr))->GetFilterString(filter);
            imports.GetAt(i)->m_internalName = filter.Left(filter.Find(L' '));
        }
    }
    void TearDown() override { platform::SetMessageBoxAnswerer(nullptr); }

    // Shows the dialog; answer drives it and returns the button to press.
    INT_PTR Show(CImportFormatDlg& dialog, std::function<int(HWND)> answer) {
        platform::SetMessageBoxAnswerer([answer](const platform::MessageBoxRequest& request) {
            return request.dialog ? answer(request.dialog) : IDOK;
        });
        return dialog.DoModal();
    }

    ImportModules m_modules;
};

TEST_F(FormatDialog, ListsTheOtherModulesFormatsSortedWithTheirModules) {
    struct Case {
        const char* name;
        const wchar_t* chosenFilter;
        std::vector<std::pair<std::wstring, std::wstring>> rows;
    };
    const Case cases[] = {
        {"all supported formats", L"All Supported Formats|*.zz;*.aa;*.mm",
         {{L"Alpha format (*.aa)", L"Alpha"}, {L"Mid format", L"Mid"}, {L"Zeta format (*.zz)", L"Zeta"}}},
        {"no chosen filter", L"", {{L"Alpha format (*.aa)", L"Alpha"}, {L"Mid format", L"Mid"}, {L"Zeta format (*.zz)", L"Zeta"}}},
        {"Zeta was tried", L"Zeta format (*.zz)|*.zz", {{L"Alpha format (*.aa)", L"Alpha"}, {L"Mid format", L"Mid"}}},
        // The name must stand at the very start, in its case.
        {"name elsewhere or in other case", L"zeta or Mid|*.zz",
         {{L"Alpha format (*.aa)", L"Alpha"}, {L"Mid format", L"Mid"}, {L"Zeta format (*.zz)", L"Zeta"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImportFormatDlg dialog(nullptr, c.chosenFilter, L"run.bin", true);
        std::vector<std::pair<std::wstring, std::wstring>> rows;
        std::wstring message;
        Show(dialog, [&](HWND d) {
            rows = Rows(GetDlgItem(d, IDC_FORMAT_LIST));
            message = TextOf(d, IDC_FORMAT_MESSAGE);
            return IDCANCEL;
        });
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(message, L"The format of the file run.bin could not be detected.\nPlease specify the format:");
    }
}

// OK waits for a format; the check box needs a format and further files;
// for the last file OK stands where Skip stood and Skip is gone.
TEST_F(FormatDialog, OkWaitsForAFormatAndTheLastFileHasNoSkip) {
    for (const bool moreFiles : {true, false}) {
        SCOPED_TRACE(moreFiles ? "more files" : "last file");
        CImportFormatDlg dialog(nullptr, L"", L"run.bin", moreFiles);
        bool okBefore = true, okAfter = false, applyBefore = true, applyAfter = false, skipShown = false;
        RECT skipPlace{}, okPlace{};
        Show(dialog, [&](HWND d) {
            okBefore = IsWindowEnabled(GetDlgItem(d, IDOK));
            applyBefore = IsWindowEnabled(GetDlgItem(d, IDC_FORMAT_APPLY_TO_ALL));
            skipShown = IsWindowVisible(GetDlgItem(d, IDC_FORMAT_SKIP));
            skipPlace = WindowRectOf(d, IDC_FORMAT_SKIP);
            okPlace = WindowRectOf(d, IDOK);
            ClickRow(GetDlgItem(d, IDC_FORMAT_LIST), 1);
            okAfter = IsWindowEnabled(GetDlgItem(d, IDOK));
            applyAfter = IsWindowEnabled(GetDlgItem(d, IDC_FORMAT_APPLY_TO_ALL));
            return IDCANCEL;
        });
        EXPECT_FALSE(okBefore);
        EXPECT_TRUE(okAfter);
        EXPECT_FALSE(applyBefore);
        EXPECT_EQ(applyAfter, moreFiles);
        EXPECT_EQ(skipShown, moreFiles);
        if (moreFiles) {
            EXPECT_LT(okPlace.right, skipPlace.left);
        } else {
            EXPECT_EQ(okPlace.left, skipPlace.left);
            EXPECT_EQ(okPlace.top, skipPlace.top);
            EXPECT_EQ(okPlace.right, skipPlace.right);
        }
    }
}

// A file name long enough to wrap the message over more lines than its
// place in the template holds: the message grows to its whole text in its
// font, what lies below keeps its distance, and the dialog stays on the
// screen.
TEST_F(FormatDialog, TheMessageHoldsALongFileNameWhole) {
    struct Shown {
        RECT message{}, list{}, cancel{}, frame{};
        int needed = 0;  // the message's height in its font at its width
    };
    auto show = [&](const std::wstring& name, bool moreFiles) {
        CImportFormatDlg dialog(nullptr, L"", name.c_str(), moreFiles);
        Shown shown;
        Show(dialog, [&](HWND d) {
            HWND message = GetDlgItem(d, IDC_FORMAT_MESSAGE);
            shown.message = WindowRectOf(d, IDC_FORMAT_MESSAGE);
            shown.list = WindowRectOf(d, IDC_FORMAT_LIST);
            shown.cancel = WindowRectOf(d, IDCANCEL);
            GetWindowRect(d, &shown.frame);
            wchar_t text[1024] = {};
            GetWindowTextW(message, text, 1024);
            RECT needed{0, 0, shown.message.right - shown.message.left, 0};
            HDC dc = GetDC(message);
            HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(message, WM_GETFONT, 0, 0)));
            DrawTextW(dc, text, -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS);
            SelectObject(dc, previous);
            ReleaseDC(message, dc);
            shown.needed = needed.bottom - needed.top;
            return IDCANCEL;
        });
        return shown;
    };
    const Shown plain = show(L"run.bin", true);
    std::wstring spaced, unbroken;
    for (int i = 0; i < 12; ++i) {
        spaced += L"endurance run " + std::to_wstring(i) + L" ";
        unbroken += L"endurance_run_" + std::to_wstring(i);
    }
    RECT screen{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &screen, 0);
    for (const std::wstring& name : {spaced + L".bin", unbroken + L".bin"})
        for (const bool moreFiles : {true, false}) {
            SCOPED_TRACE((name == spaced + L".bin" ? "with spaces" : "without") +
                         std::string(moreFiles ? ", more files" : ", last file"));
            const Shown shown = show(name, moreFiles);
            const int height = shown.message.bottom - shown.message.top;
            EXPECT_GT(shown.needed, plain.message.bottom - plain.message.top) << "the name wraps";
            EXPECT_GE(height, shown.needed) << "the message's last line shows";
            EXPECT_EQ(shown.list.top - shown.message.bottom, plain.list.top - plain.message.bottom);
            EXPECT_EQ(shown.cancel.top - shown.list.bottom, plain.cancel.top - plain.list.bottom);
            EXPECT_EQ((shown.frame.bottom - shown.frame.top) - (plain.frame.bottom - plain.frame.top),
                      height - (plain.message.bottom - plain.message.top));
            EXPECT_TRUE(shown.frame.top >= screen.top && shown.frame.bottom <= screen.bottom);
        }
}

TEST_F(FormatDialog, EndsWithOkSkipOrCancel) {
    struct Case {
        const char* name;
        int press;
        bool pick;
        bool tick;
        INT_PTR result;
        const wchar_t* module;  // internal name; "" for none
        bool applyToAll;
    };
    const Case cases[] = {
        {"OK with the check box", IDOK, true, true, IDOK, L"Mid", true},
        {"OK alone", IDOK, true, false, IDOK, L"Mid", false},
        {"Skip", IDC_FORMAT_SKIP, false, false, CImportFormatDlg::kSkip, L"", false},
        {"Cancel after a pick", IDCANCEL, true, false, IDCANCEL, L"Mid", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CImportFormatDlg dialog(nullptr, L"", L"run.bin", true);
        const INT_PTR result = Show(dialog, [&](HWND d) {
            if (c.pick)
                ClickRow(GetDlgItem(d, IDC_FORMAT_LIST), 1);
            if (c.tick)
                SendMessageW(GetDlgItem(d, IDC_FORMAT_APPLY_TO_ALL), BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(d, c.press), BM_CLICK, 0, 0);
            return 0;
        });
        EXPECT_EQ(result, c.result);
        bool applyToAll = true;
        const CImportDllInfo* module = dialog.GetResult(applyToAll);
        EXPECT_EQ(module ? module->m_internalName.GetString() : L"", std::wstring(c.module));
        EXPECT_EQ(applyToAll, c.applyToAll);
    }
}

}  // namespace

}  // namespace import_format_dialog_test
