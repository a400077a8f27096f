// The message box as a dialog of the dialog manager: its buttons in a row
// with the default one focused, its text whole, a caption with the close
// button alone, centred on its owner, and Escape (or the close button)
// answering Cancel, the single button or a question's No, and nothing where
// only a button may end the box.
#include "DialogTest.h"

#include "platform/dialogs/internal/dialogstate.h"
#include "platform/dialogs/internal/messageboxdialog.h"
#include "platform/user/messageboxdialog.h"

#include <cstdlib>

namespace dialogs_test {
namespace {

constexpr int kTextId = 0xFFFF;

TEST_F(DialogTest, MessageBoxDialogShowsItsButtonsAndAnswersEscapeWithCancelOrNo) {
    const std::wstring text = L"The document settings stored in this file cannot be read; the defaults are used.";
    struct Case {
        const char* what;
        UINT type;
        std::vector<int> buttons;
        int focused;
        bool closable;
        int escapeAnswer;  // what Escape answers where the box may be closed
    };
    const Case cases[] = {
        {"OK", MB_OK | MB_ICONINFORMATION, {IDOK}, IDOK, true, IDOK},
        {"Yes/No, No the default", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, true, IDNO},
        {"Yes/No, Yes the default", MB_YESNO | MB_ICONWARNING, {IDYES, IDNO}, IDYES, true, IDNO},
        {"Yes/No/Cancel", MB_YESNOCANCEL | MB_ICONEXCLAMATION, {IDYES, IDNO, IDCANCEL}, IDYES, true, IDCANCEL},
        {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE | MB_ICONERROR, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool escapeEnded = false;
        Answer([&](const platform::MessageBoxRequest& request) {
            HWND box = request.dialog;
            EXPECT_NE(box, nullptr);
            if (!box)
                return IDCANCEL;
            const DWORD style = static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE));
            EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU), static_cast<DWORD>(WS_CAPTION | WS_SYSMENU));
            EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0u) << "the close button alone";
            EXPECT_EQ(Text(box, kTextId), text);

            // The buttons in a row, left to right, under the text, the row centred.
            RECT textRect = RectIn(box, kTextId);
            RECT client{};
            GetClientRect(box, &client);
            int left = -1;
            RECT first{}, last{};
            for (std::size_t i = 0; i < c.buttons.size(); ++i) {
                HWND button = GetDlgItem(box, c.buttons[i]);
                EXPECT_NE(button, nullptr) << "button " << c.buttons[i];
                const RECT r = RectIn(box, c.buttons[i]);
                EXPECT_GT(r.left, left);
                EXPECT_GE(r.top, textRect.bottom);
                left = r.right;
                (i == 0 ? first : last) = r;
            }
            if (c.buttons.size() > 1)
                EXPECT_LE(std::abs(first.left - (client.right - last.right)), 1) << "the row is centred";
            EXPECT_EQ(GetFocus(), GetDlgItem(box, c.focused)) << "the default button has the focus";

            // The text is whole in the dialog's font.
            HDC dc = GetDC(box);
            HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
            SIZE extent{};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            SelectObject(dc, previous);
            ReleaseDC(box, dc);
            EXPECT_GE((textRect.right - textRect.left) * (textRect.bottom - textRect.top), extent.cx * extent.cy);
            EXPECT_LE(textRect.right, client.right);

            // Centred on its owner.
            RECT shown{}, owner{};
            GetWindowRect(box, &shown);
            GetWindowRect(owner_, &owner);
            EXPECT_LE(std::abs((shown.left + shown.right) - (owner.left + owner.right)), 2);
            EXPECT_LE(std::abs((shown.top + shown.bottom) - (owner.top + owner.bottom)), 2);

            // Escape, as the dialog manager hands it on.
            const UINT closeState = GetMenuState(GetSystemMenu(box, FALSE), SC_CLOSE, MF_BYCOMMAND);
            EXPECT_EQ((closeState & MF_GRAYED) == 0, c.closable) << "the close button";
            SendMessageW(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            const platform::dialogs::DialogState* state = platform::dialogs::Find(box);
            escapeEnded = state == nullptr || state->ended;
            return escapeEnded ? 0 : c.buttons.front();
        });
        const int answer = platform::dialogs::RunMessageBoxDialog(owner_, text, L"Orvalen", c.type);
        EXPECT_EQ(escapeEnded, c.closable);
        EXPECT_EQ(answer, c.closable ? c.escapeAnswer : c.buttons.front());
    }
}

}  // namespace
}  // namespace dialogs_test
