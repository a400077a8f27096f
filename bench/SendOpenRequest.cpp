// Sends the running viewer an open request as another program does (FindWindow
// by the main window's class, then WM_COPYDATA through the window socket) and
// says how long the viewer took to answer. bench/drive_import.py drives the
// request path with it.
//
//   send_open_request TRACE VIEW_STATE [ARGUMENT...]
//
// Prints "answered <seconds> <result>", or "no answer <seconds>" when the
// viewer did not answer within the sender's wait (30 s); exit code 0 only
// for an answer.
#include <chrono>
#include <cstdio>
#include <string>

#include "app/CMainFrame.h"
#include "app/CopyDataRequest.h"
#include "platform/win32/utf16.h"
#include "platform/win32/utf8.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: send_open_request TRACE VIEW_STATE [ARGUMENT...]\n");
        return 2;
    }
    const HWND viewer = FindWindowW(CMainFrame::kWindowClassName, nullptr);
    if (viewer == nullptr) {
        std::fprintf(stderr, "no viewer is running\n");
        return 1;
    }
    // The fields joined by '*', as UTF-16 with its NUL.
    std::wstring fields;
    for (int i = 1; i < argc; ++i)
        fields += (i > 1 ? L"*" : L"") + platform::Utf8ToWide(argv[i]);
    std::u16string units = platform::WideToUtf16(fields);
    units.push_back(u'\0');
    COPYDATASTRUCT data{static_cast<ULONG_PTR>(CopyDataCode::kOpen), static_cast<DWORD>(units.size() * 2),
                        units.data()};
    SetLastError(0);
    const auto start = std::chrono::steady_clock::now();
    const LRESULT result = SendMessageW(viewer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (GetLastError() == ERROR_TIMEOUT) {
        std::printf("no answer %.3f\n", seconds);
        return 1;
    }
    std::printf("answered %.3f %lld\n", seconds, static_cast<long long>(result));
    return 0;
}
