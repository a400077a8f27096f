// When a modal window ends (a dialog box, a property sheet, a class-library
// dialog, one of Qt's dialogs), the window that was active before it has the
// activation back with the focus on the control that had it, and no other
// window takes the activation meanwhile: not the owner's floating tool
// window, which no frame disables here, not the owner when another window
// was active. The owner works again.
#include "DialogTest.h"

#include "platform/dialogs/prsht.h"
#include "platform/user/qtmodal.h"

#include <QDialog>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace dialogs_test {
namespace {

constexpr UINT IDD_QUESTION = 100, IDD_HOLDER = 101, IDD_PAGE = 102;
constexpr int IDC_FIRST = 1001, IDC_SECOND = 1002, IDC_CHECK = 1003;

const char kScript[] = R"(
100 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Question"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    DEFPUSHBUTTON   "OK", IDOK, 50, 40, 50, 14
    PUSHBUTTON      "Cancel", IDCANCEL, 103, 40, 50, 14
END

101 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE
CAPTION "Holder"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    PUSHBUTTON      "&First", 1001, 7, 7, 60, 14
    PUSHBUTTON      "&Second", 1002, 7, 25, 60, 14
END

102 DIALOGEX 0, 0, 160, 60
STYLE DS_SETFONT | DS_CONTROL | WS_CHILD
CAPTION "Page"
FONT 8, "MS Shell Dlg", 400, 0, 0x1
BEGIN
    AUTOCHECKBOX    "&Check", 1003, 7, 7, 60, 10
END
)";

// The top-level windows that heard they became active, in order.
std::vector<HWND> g_activated;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        g_activated.push_back(hwnd);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

INT_PTR CALLBACK HolderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE)
        g_activated.push_back(hwnd);
    return message == WM_INITDIALOG;
}

INT_PTR CALLBACK QuestionProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

INT_PTR CALLBACK PageProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class ModalReturn : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        module_ = Compile(kScript);
        WNDCLASSW wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = L"ModalReturnWindow";
        RegisterClassW(&wc);
        main_ = CreateWindowExW(0, L"ModalReturnWindow", L"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600,
                                400, nullptr, nullptr, nullptr, nullptr);
        edit_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 200, 24, main_, nullptr,
                                nullptr, nullptr);
        // A tool window the main window owns, as a floating tool box's frame.
        floating_ = CreateWindowExW(WS_EX_TOOLWINDOW, L"ModalReturnWindow", L"Floating",
                                    WS_POPUP | WS_CAPTION | WS_VISIBLE, 720, 100, 200, 150, main_, nullptr, nullptr,
                                    nullptr);
        button_ = CreateWindowExW(0, L"Button", L"Tool", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 80, 24, floating_,
                                  nullptr, nullptr, nullptr);
        // A window of its own whose focus is not on its first control.
        holder_ = CreateDialogParamW(module_, MAKEINTRESOURCEW(IDD_HOLDER), nullptr, HolderProc, 0);
        ASSERT_TRUE(main_ && edit_ && floating_ && button_ && holder_);
        Answer([](const platform::MessageBoxRequest&) { return IDCANCEL; });
    }
    void TearDown() override {
        for (HWND window : {holder_, floating_, main_})
            if (IsWindow(window))
                DestroyWindow(window);
        g_activated.clear();
        DialogTest::TearDown();
    }

    HWND main_ = nullptr, edit_ = nullptr, floating_ = nullptr, button_ = nullptr, holder_ = nullptr;
};

// The windows of the test among those activated.
std::vector<HWND> Among(const std::vector<HWND>& activated, std::initializer_list<HWND> windows) {
    std::vector<HWND> ours;
    for (HWND hwnd : activated)
        if (std::find(windows.begin(), windows.end(), hwnd) != windows.end())
            ours.push_back(hwnd);
    return ours;
}

TEST_F(ModalReturn, TheWindowActiveBeforeHasTheActivationAndItsFocusBackAndNoOtherTakesItMeanwhile) {
    const struct Modal {
        const char* name;
        std::function<void(HWND owner)> run;
    } modals[] = {
        {"a dialog box",
         [&](HWND owner) { DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_QUESTION), owner, QuestionProc, 0); }},
        {"a property sheet",
         [&](HWND owner) {
             PROPSHEETPAGEW page{};
             page.dwSize = sizeof page;
             page.hInstance = module_;
             page.pszTemplate = MAKEINTRESOURCEW(IDD_PAGE);
             page.pfnDlgProc = PageProc;
             PROPSHEETHEADERW header{};
             header.dwSize = sizeof header;
             header.dwFlags = PSH_PROPSHEETPAGE;
             header.hwndParent = owner;
             header.hInstance = module_;
             header.pszCaption = L"Sheet";
             header.nPages = 1;
             header.ppsp = &page;
             PropertySheetW(&header);
         }},
        {"a class-library dialog",
         [&](HWND owner) {
             CDialog dialog(IDD_QUESTION, CWnd::FromHandle(owner));
             dialog.DoModal();
         }},
        {"one of Qt's dialogs",
         [&](HWND owner) {
             QDialog dialog;
             QTimer::singleShot(0, &dialog, &QDialog::reject);
             platform::user::RunQtDialogModal(dialog, owner);
         }},
    };
    const struct Before {
        const char* name;
        HWND active;
        HWND focus;
        HWND owner;  // of the modal window
    } befores[] = {
        {"the main window, its edit focused", main_, edit_, main_},
        {"its floating window, a button of it focused", floating_, button_, main_},
        {"a window whose focus is on its second control", holder_, GetDlgItem(holder_, IDC_SECOND), holder_},
    };
    for (const Modal& modal : modals)
        for (const Before& before : befores) {
            SCOPED_TRACE(std::string(modal.name) + " over " + before.name);
            SetActiveWindow(before.active);
            SetFocus(before.focus);
            ASSERT_EQ(GetActiveWindow(), before.active);
            ASSERT_EQ(GetFocus(), before.focus);
            g_activated.clear();
            modal.run(before.owner);
            EXPECT_EQ(GetActiveWindow(), before.active);
            EXPECT_EQ(GetFocus(), before.focus);
            EXPECT_EQ(Among(g_activated, {main_, floating_, holder_}), std::vector<HWND>{before.active})
                << "only the window that was active before is activated, once";
            EXPECT_TRUE(IsWindowEnabled(before.owner));
            Pump();
        }
}

// The class library's owner of a modal window: the root of the owner tree,
// never a floating window; while a modal window runs over that root, the
// modal window.
TEST_F(ModalReturn, AModalWindowBelongsToTheRootOfItsOwnerTreeOrToTheModalWindowOverIt) {
    auto ownerOf = [](HWND parent) {
        CWnd* owner = CWnd::GetSafeOwner(CWnd::FromHandle(parent));
        return owner ? owner->m_hWnd : nullptr;
    };
    EXPECT_EQ(ownerOf(edit_), main_);
    EXPECT_EQ(ownerOf(button_), main_) << "a control of the floating window";
    HWND dialog = nullptr, ofMain = nullptr, ofFloating = nullptr;
    Answer([&](const platform::MessageBoxRequest& r) {
        dialog = r.dialog;
        ofMain = ownerOf(main_);
        ofFloating = ownerOf(button_);
        return IDCANCEL;
    });
    SetActiveWindow(main_);
    DialogBoxParamW(module_, MAKEINTRESOURCEW(IDD_QUESTION), main_, QuestionProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ofMain, dialog);
    EXPECT_EQ(ofFloating, dialog);
}

}  // namespace
}  // namespace dialogs_test
