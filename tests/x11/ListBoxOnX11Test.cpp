#include "X11Test.h"

#include <string>

namespace list_box_on_x11_test {
namespace {

constexpr int kDialog = 100, kList = 1001;

const char kListDialog[] = R"(
100 DIALOGEX 30, 30, 160, 110
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Files"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    LISTBOX         1001, 10, 10, 140, 70, WS_VSCROLL | WS_TABSTOP
    DEFPUSHBUTTON   "OK", IDOK, 100, 90, 50, 14
END
)";

using ListBoxOnX11 = x11_test::OnX11;

// The list is shown empty (no bar then) and filled afterwards, as a dialog
// fills it once its data arrives: the bar comes back and scrolls the list.
TEST_F(ListBoxOnX11, ListFilledAfterItWasShownEmptyShowsAndUsesItsScrollBar) {
    HWND dialog = OpenDialog(kListDialog, kDialog);
    HWND list = GetDlgItem(dialog, kList);
    RECT emptyClient{};
    GetClientRect(list, &emptyClient);

    for (int i = 0; i < 40; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"trace " + std::to_wstring(i)).c_str()));
    PumpFor(100);

    RECT filledClient{};
    GetClientRect(list, &filledClient);
    EXPECT_EQ(emptyClient.right - filledClient.right, GetSystemMetrics(SM_CXVSCROLL))
        << "the bar takes its width beside the entries";
    const RECT client = ClientOnScreen(list);
    const POINT downArrow{client.right + GetSystemMetrics(SM_CXVSCROLL) / 2,
                          client.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2};
    Screen().Click(downArrow);
    EXPECT_TRUE(PumpUntil([&] { return SendMessageW(list, LB_GETTOPINDEX, 0, 0) >= 1; }))
        << "a click on the bar's arrow scrolls the list";
}

}  // namespace
}  // namespace list_box_on_x11_test
