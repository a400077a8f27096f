/*
 * Checks what CopyToClipboard leaves on the clipboard by reading it back as Unicode text through
 * the Win32 calls. The tests share one clipboard, so each copies its own text before it looks.
 * Reading needs the clipboard to be free, which means that CopyToClipboard must have closed it
 * again.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/gui/ClipboardText.h"
#include "platform/user/clipboard.h"
#include "platform/win32/globalmemory.h"
#include "tests/support/PrintStrings.h"

namespace clipboard_text_test {

namespace {

// The clipboard's Unicode text, or nullopt-like "<none>" when it holds none.
std::wstring ClipboardText() {
    std::wstring text = L"<none>";
    if (!OpenClipboard(nullptr))
        return L"<not opened>";
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        auto* data = static_cast<const wchar_t*>(GlobalLock(block));
        // The text is copied while the block is locked, because the pointer is valid only until
        // GlobalUnlock.
        text = data ? data : L"<unlocked>";
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

}  // namespace

TEST(ClipboardText, LineFeedsGetOneCarriageReturnEach) {
    struct Case {
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"one", L"one"},
        {L"a\nb", L"a\r\nb"},
        {L"a\r\nb", L"a\r\nb"},
        {L"\nstart", L"\r\nstart"},
        {L"end\n", L"end\r\n"},
        {L"a\n\nb", L"a\r\n\r\nb"},
        {L"a\rb\n", L"a\rb\r\n"},
        {L"\r\n\n\r", L"\r\n\r\n\r"},
        {L"", L"<none>"},  // empties the clipboard
    };
    for (const Case& c : cases) {
        // With older text in place, the empty case shows that the clipboard was really emptied.
        CopyToClipboard(L"stale");
        CopyToClipboard(c.text);
        EXPECT_EQ(ClipboardText(), c.expected);
    }
}

TEST(ClipboardText, LongTextsArriveWhole) {
    // Past the 4096-byte steps of the block, with line feeds to widen it.
    std::wstring text;
    for (int i = 0; i < 3000; ++i)
        text += L"x\n";
    std::wstring expected;
    for (int i = 0; i < 3000; ++i)
        expected += L"x\r\n";
    CopyToClipboard(text.c_str());
    // The 6000 characters grow to 9000, one carriage return for each line feed.
    EXPECT_EQ(ClipboardText(), expected);
}

TEST(ClipboardText, ClipboardIsClosedAgainSoOthersCanOpenIt) {
    CopyToClipboard(L"first");
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
    // Empty text is tried separately, since it must close the clipboard too.
    CopyToClipboard(L"");
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
}

}  // namespace clipboard_text_test
