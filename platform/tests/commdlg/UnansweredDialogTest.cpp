#include "AnsweredDialog.h"

#include "platform/commdlg/browse_folder.h"
#include "platform/commdlg/commdlg.h"
#include "platform/commdlg/internal/dialog_support.h"
#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include <string>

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
    bi.lpfn = [](HWND, UINT message, LPARAM, LPARAM data) {
        *reinterpret_cast<bool*>(data) |= message == BFFM_INITIALIZED;
        return 0;
    };
    bi.lParam = reinterpret_cast<LPARAM>(&initialised);

    testing::internal::CaptureStderr();
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::wstring(file), L"keep.orv");
    EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
    EXPECT_TRUE(initialised) << "the picker's callback still hears it set up";
    for (const char* expected : {"open dialog", "Open trace", "colour dialog", "folder picker", "Trace folder"})
        EXPECT_NE(said.find(expected), std::string::npos) << expected << " in: " << said;
}

// A person's dialog runs in the thread's message loop with its owner
// disabled, and the owner is enabled again however the dialog ends.
TEST_F(UnansweredDialogTest, TheOwnerIsDisabledWhileAPersonsDialogRunsAndEnabledAfter) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = L"CommonDialogOwner";
    RegisterClassExW(&wc);
    HWND owner = CreateWindowExW(0, L"CommonDialogOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    enum class Ending { Accept, Reject, Quit };
    for (Ending ending : {Ending::Accept, Ending::Reject, Ending::Quit}) {
        QDialog dialog;
        bool ownerDisabled = false;
        bool posted = false;
        // A window message reaches the owner's procedure while the dialog is open.
        PostMessageW(owner, WM_NULL, 0, 0);
        QTimer::singleShot(0, [&] {
            ownerDisabled = !IsWindowEnabled(owner);
            if (ending == Ending::Accept)
                dialog.accept();
            else if (ending == Ending::Reject)
                dialog.reject();
            else
                PostQuitMessage(7);
            posted = true;
        });
        bool accepted = platform::commdlg::RunModal(dialog, owner);
        EXPECT_TRUE(posted);
        EXPECT_TRUE(ownerDisabled);
        EXPECT_EQ(accepted, ending == Ending::Accept);
        EXPECT_TRUE(IsWindowEnabled(owner));
        MSG msg{};
        bool quitAgain = PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && msg.message == WM_QUIT;
        EXPECT_EQ(quitAgain, ending == Ending::Quit) << "a WM_QUIT is handed on";
        if (quitAgain)
            EXPECT_EQ(msg.wParam, 7u);
    }
    DestroyWindow(owner);
}

}  // namespace
