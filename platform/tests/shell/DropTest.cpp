/*
 * Sends simulated file drops to a window and reads them back in its WM_DROPFILES handler with the
 * DragQuery calls. Each test installs a handler, creates a window, accepts files with
 * DragAcceptFiles, simulates a drop and pumps messages before it looks at what the handler stored.
 * The handler holds references to the test's locals, so it is cleared at the end, after the window
 * is destroyed.
 */
#include "TestWindow.h"

#include "platform/shell/shellapi.h"
#include "platform/user/simulate.h"
#include "platform/win32/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_drop_test {

namespace {

// What a WM_DROPFILES handler read through the drop's handle.
struct Drop {
    // The window that got the message, which can be a parent of the one dropped on.
    HWND target = nullptr;
    UINT count = 0;
    std::vector<std::wstring> names;
    // In wide characters, without the ending zero.
    std::vector<UINT> lengths;
    std::wstring cut;  // the first name copied into a 4-character buffer
    UINT cutCopied = 0;
    UINT beyondLast = 0;
    POINT point{};
    BOOL inClient = FALSE;
};

TEST(DropTest, LocalFilesOfADropReachTheWindowThatAcceptsThem) {
    std::vector<Drop> drops;
    shelltest::CurrentHandler() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_DROPFILES)
            return std::nullopt;
        HDROP hdrop = reinterpret_cast<HDROP>(wParam);
        Drop d;
        d.target = hwnd;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        d.count = DragQueryFileW(hdrop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < d.count; ++i) {
            // With no buffer the call gives the length without the ending zero, so the buffer
            // needs one character more and the name is cut back afterwards.
            UINT length = DragQueryFileW(hdrop, i, nullptr, 0);
            std::wstring name(length + 1, L'\0');
            EXPECT_EQ(DragQueryFileW(hdrop, i, name.data(), length + 1), length);
            name.resize(length);
            d.names.push_back(name);
            d.lengths.push_back(length);
        }
        // Filled with x so that the ending zero must come from the call; without it the copy into
        // d.cut would read past the array. Four characters hold "/da" and the zero, so three count
        // as copied.
        wchar_t small[4] = {L'x', L'x', L'x', L'x'};
        d.cutCopied = DragQueryFileW(hdrop, 0, small, 4);
        d.cut = small;
        d.beyondLast = DragQueryFileW(hdrop, d.count, small, 4);
        d.inClient = DragQueryPoint(hdrop, &d.point);
        // Ends the use of the handle, so every query has to come before it.
        DragFinish(hdrop);
        drops.push_back(d);
        return 0;
    };
    HWND frame = shelltest::CreateTestWindow(L"OrvalenDropFrame");
    HWND child = CreateWindowExW(0, L"OrvalenDropFrame", L"", WS_CHILD | WS_VISIBLE, 50, 60, 100, 80, frame, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(frame && child);
    // Two local files with percent escapes around a web address; only the files are expected in
    // the drop.
    const std::vector<std::wstring> mixed = {L"file:///data/run%201/trace%20a.ovtrace", L"https://example.org/page",
                                             L"file:///data/%C3%BCber.ovtrace"};

    platform::SimulateFileDrop(frame, POINT{5, 5}, mixed);
    shelltest::Pump();
    EXPECT_TRUE(drops.empty()) << "a window that does not accept files gets no drop";

    DragAcceptFiles(frame, TRUE);
    EXPECT_TRUE(GetWindowLongPtrW(frame, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    platform::SimulateFileDrop(child, POINT{20, 30}, mixed);
    platform::SimulateFileDrop(frame, POINT{5, 5}, {L"https://example.org/only-a-web-page"});
    shelltest::Pump();
    ASSERT_EQ(drops.size(), 1u) << "a drop of web pages only is not taken";
    const Drop& d = drops[0];
    EXPECT_EQ(d.target, frame) << "the child does not accept files; its parent does";
    EXPECT_EQ(d.count, 2u);
    EXPECT_EQ(d.names, (std::vector<std::wstring>{L"/data/run 1/trace a.ovtrace", L"/data/\u00fcber.ovtrace"}));
    // "/data/run 1/trace a.ovtrace" has 6 + 6 + 15 = 27 characters. In the second name the u with
    // dots counts once, though it is two bytes in UTF-8: 6 + 4 + 8 = 18.
    EXPECT_EQ(d.lengths, (std::vector<UINT>{27, 18}));
    EXPECT_EQ(d.cut, L"/da");
    EXPECT_EQ(d.cutCopied, 3u);
    EXPECT_EQ(d.beyondLast, 0u);
    // The drop was at 20, 30 in the child, which sits at 50, 60 in the frame, so the frame sees
    // 70, 90.
    EXPECT_EQ(d.point.x, 70);
    EXPECT_EQ(d.point.y, 90);
    EXPECT_TRUE(d.inClient);

    // Taking the acceptance back must stop further drops, so the count stays at one.
    DragAcceptFiles(frame, FALSE);
    platform::SimulateFileDrop(frame, POINT{5, 5}, mixed);
    shelltest::Pump();
    EXPECT_EQ(drops.size(), 1u);
    DestroyWindow(frame);
    shelltest::CurrentHandler() = nullptr;
}

// A dropped file whose name is not UTF-8 arrives by its own bytes.
TEST(DropTest, ADroppedFileWhoseNameIsNotUtf8KeepsItsBytes) {
    std::vector<std::wstring> names;
    shelltest::CurrentHandler() = [&](HWND, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_DROPFILES)
            return std::nullopt;
        HDROP hdrop = reinterpret_cast<HDROP>(wParam);
        for (UINT i = 0; i < DragQueryFileW(hdrop, 0xFFFFFFFF, nullptr, 0); ++i) {
            std::wstring name(DragQueryFileW(hdrop, i, nullptr, 0) + 1, L'\0');
            name.resize(DragQueryFileW(hdrop, i, name.data(), static_cast<UINT>(name.size())));
            names.push_back(name);
        }
        DragFinish(hdrop);
        return 0;
    };
    HWND frame = shelltest::CreateTestWindow(L"OrvalenDropFrame");
    ASSERT_TRUE(frame);
    DragAcceptFiles(frame, TRUE);
    platform::SimulateFileDrop(frame, POINT{5, 5}, {L"file:///data/tr%FF%FE.ovtrace", L"file:/data/%E4.zrp"});
    shelltest::Pump();
    EXPECT_EQ(names, (std::vector<std::wstring>{platform::NativeToWide("/data/tr\xff\xfe.ovtrace"),
                                                platform::NativeToWide("/data/\xe4.zrp")}));
    DestroyWindow(frame);
    shelltest::CurrentHandler() = nullptr;
}

}  // namespace

}  // namespace platform_drop_test
