/*
 * Opens the file, colour and folder dialogs offscreen with no answerer registered. Each has to
 * return as cancelled instead of waiting, leave the caller's data alone and name itself on
 * standard error, with its title where the test gave one. The folder picker still has to call its
 * callback on set-up.
 */
#include "AnsweredDialog.h"

#include "platform/commdlg/browse_folder.h"
#include "platform/commdlg/commdlg.h"
#include "platform/user/winuser.h"
#include "tests/support/CapturedStandardError.h"

#include <gtest/gtest.h>

#include <string>

namespace platform_unanswered_dialog_test {

namespace {

class UnansweredDialogTest : public AnsweredDialogTest {};

// Offscreen nobody can answer: without an answerer each dialog is cancelled
// at once, and says so.
TEST_F(UnansweredDialogTest, OffscreenEveryDialogIsCancelledAndSaysSo) {
    wchar_t file[MAX_PATH] = L"keep.orv";
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Open trace";
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.lpCustColors = custom;
    cc.rgbResult = RGB(1, 2, 3);
    bool initialised = false;
    BROWSEINFOW bi{};
    bi.lpszTitle = L"Trace folder";
    // The lambda captures nothing, as a plain function pointer is needed, so the flag travels
    // through lParam. The |= keeps it set if other messages follow.
    bi.lpfn = [](HWND, UINT message, LPARAM, LPARAM data) {
        *reinterpret_cast<bool*>(data) |= message == BFFM_INITIALIZED;
        return 0;
    };
    bi.lParam = reinterpret_cast<LPARAM>(&initialised);

    // Must exist before the first dialog, or that dialog's message would be missed.
    CapturedStandardError captured;
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // Zero marks the FALSE above as a cancel and not an error.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
    std::string said = captured.Text();
    // The suggested name and the colour below must survive, since a caller may go on using them
    // after a cancel.
    EXPECT_EQ(std::wstring(file), L"keep.orv");
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    EXPECT_TRUE(initialised) << "the picker's callback still hears it set up";
    for (const char* expected : {"open dialog", "Open trace", "colour dialog", "folder picker", "Trace folder"})
        EXPECT_NE(said.find(expected), std::string::npos) << expected << " in: " << said;
}

}  // namespace

}  // namespace platform_unanswered_dialog_test
