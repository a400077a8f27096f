// Monitors, metrics and parameters, the clipboard and message boxes.
#include "RecordingWindows.h"

#include "platform/win32/errors.h"

#include <cstring>
#include <thread>

namespace platform_system_test {

namespace {

// Checks the desktop-wide calls from the caller's side: fixed sizes are compared with literal
// numbers, while monitor, work area and virtual screen answers are compared with each other, so
// these hold on any screen size. The clipboard tests put a text block in, read it back through a
// fresh open, and use a second thread to show that an open clipboard shuts others out. The message
// box tests replace the answerer with one that records requests, then check the answers given when
// none is set. Clipboard and answerer outlast a single test, so each test has to leave the
// clipboard closed and the answerer as it found it.
bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The count travels as an address inside the LPARAM. Returning TRUE keeps the enumeration going;
// FALSE would stop it after the first monitor and leave the count short.
BOOL CALLBACK CountMonitor(HMONITOR, HDC, LPRECT, LPARAM data) {
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

}  // namespace

TEST(Metrics, FixedSizesAreThoseOfAWindowsDesktopAt96Dpi) {
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {
        {SM_CXVSCROLL, 17}, {SM_CYHSCROLL, 17}, {SM_CYCAPTION, 23}, {SM_CXBORDER, 1},     {SM_CXEDGE, 2},
        {SM_CXFRAME, 4},    {SM_CXDOUBLECLK, 4}, {SM_CXDRAG, 4},    {SM_CXMENUCHECK, 15}, {SM_CMOUSEBUTTONS, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSystemMetrics(c.index), c.value) << c.index;
    // An index that names no metric answers 0.
    EXPECT_EQ(GetSystemMetrics(12345), 0);
}

TEST(Metrics, MonitorsDescribeTheDesktopsScreens) {
    int count = 0;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CountMonitor, reinterpret_cast<LPARAM>(&count)));
    EXPECT_EQ(count, GetSystemMetrics(SM_CMONITORS));
    EXPECT_GE(count, 1);

    HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFOEXW info{};
    // The size tells the call which structure it was given: only with the larger EX size is
    // szDevice filled.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(primary, &info));
    EXPECT_TRUE(info.dwFlags & MONITORINFOF_PRIMARY);
    EXPECT_TRUE(Inside(info.rcWork, info.rcMonitor));
    EXPECT_EQ(info.rcMonitor.right - info.rcMonitor.left, GetSystemMetrics(SM_CXSCREEN));
    // Searching backwards from position 0 can match only at the start, so this is a prefix test: 0
    // when it matches, npos otherwise.
    EXPECT_EQ(std::wstring(info.szDevice).rfind(L"\\\\.\\DISPLAY", 0), 0u);
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right, info.rcWork.right);
    // The metrics give an origin and a size, a RECT wants the far edges, so the size is added to
    // the origin, which is negative when a monitor lies left of or above the primary one.
    RECT virtualScreen{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    EXPECT_TRUE(Inside(info.rcMonitor, virtualScreen));

    // Far away: no monitor, or the nearest one.
    EXPECT_EQ(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_NE(MonitorFromPoint(POINT{-100000, -100000}, MONITOR_DEFAULTTONEAREST), nullptr);
    // The size is valid here, so the refusal can only come from the monitor handle.
    MONITORINFO bad{sizeof(bad), {}, {}, 0};
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(999), &bad));
}

TEST(Metrics, NonClientMetricsAcceptTheCurrentAndTheOlderSize) {
    // The older structure ended just before iPaddedBorderWidth, so that field's offset is the
    // older size.
    for (UINT size : {static_cast<UINT>(sizeof(NONCLIENTMETRICSW)),
                      static_cast<UINT>(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth))}) {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = size;
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, size, &metrics, 0)) << size;
        EXPECT_EQ(metrics.iScrollWidth, 17);
        EXPECT_LT(metrics.lfMessageFont.lfHeight, 0);  // a character height in pixels
        EXPECT_NE(metrics.lfMessageFont.lfFaceName[0], L'\0');
    }
    NONCLIENTMETRICSW wrong{};
    wrong.cbSize = 12;
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 12, &wrong, 0));
    UINT lines = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_GT(lines, 0u);
}

namespace {

// Makes a block fit for SetClipboardData: moveable, sized in bytes, with room for the terminating
// null that CF_UNICODETEXT readers rely on. The caller owns it until the clipboard accepts it.
HGLOBAL WideText(const std::wstring& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, (text.size() + 1) * sizeof(wchar_t));
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(block)), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// Copies the text while the clipboard is still open, because the block belongs to the clipboard
// and may go once it is closed. A failed open gives a marker text, which keeps it apart from an
// empty clipboard.
std::wstring ReadClipboardText() {
    if (!OpenClipboard(nullptr))
        return L"<not open>";
    std::wstring text;
    if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

}  // namespace

TEST(Clipboard, UnicodeTextRoundTripsAndEmptyingLeavesNothing) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    // On success the clipboard owns the block, so nothing here frees it.
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, WideText(L"Time\t12.5 \u00b5s\r\nR\t3")));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(ReadClipboardText(), L"Time\t12.5 \u00b5s\r\nR\t3");

    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(ReadClipboardText(), L"");
}

TEST(Clipboard, OneOpenerAtATime) {
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Starts as TRUE so that the FALSE expected below must come from the other thread's call; the
    // join makes the value safe to read.
    BOOL otherOpened = TRUE;
    std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
    EXPECT_FALSE(otherOpened);
    CloseClipboard();
    std::thread([&] {
        otherOpened = OpenClipboard(nullptr);
        CloseClipboard();
    }).join();
    EXPECT_TRUE(otherOpened);
}

TEST(MessageBoxes, AnswererAnswersAndRecordsWhatTheBoxWouldShow) {
    std::vector<platform::MessageBoxRequest> shown;
    auto previous = platform::SetMessageBoxAnswerer([&](const platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return IDRETRY;
    });
    HWND owner = CreateWindowExW(0, recording::Class(), L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
    EXPECT_EQ(MessageBoxW(owner, L"The file is in use.", L"Orvalen", MB_RETRYCANCEL | MB_ICONWARNING), IDRETRY);
    EXPECT_EQ(MessageBoxW(nullptr, L"Text", nullptr, MB_OK), IDRETRY);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, L"The file is in use.");
    EXPECT_EQ(shown[0].caption, L"Orvalen");
    EXPECT_EQ(shown[0].type, MB_RETRYCANCEL | MB_ICONWARNING);
    // The second box was given a null caption, for which the title is "Error".
    EXPECT_EQ(shown[1].caption, L"Error");
    // The answerer writes into the local vector, so it must not stay set once this test is over.
    platform::SetMessageBoxAnswerer(previous);
    DestroyWindow(owner);
}

TEST(MessageBoxes, WithoutAnAnswererNobodyWaitsAndTheDefaultButtonAnswers) {
    struct Case {
        UINT type;
        int answer;
    };
    // MB_DEFBUTTONn picks the nth button in the box's order: the second of Abort, Retry, Ignore is
    // Retry, the third of Yes, No, Cancel is Cancel. Without the flag the first button answers.
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, L"offscreen", L"test", c.type), c.answer) << c.type;
}

}  // namespace platform_system_test
