/*
 * Every window made here shares one procedure, which appends the message to a common log, then
 * offers it to the current handler and falls back to DefWindowProcW. Tests read the log back
 * through filtered copies. Window classes are registered on first use, and created windows are
 * remembered so that the fixture can destroy them after the test.
 */
#include "RecordingWindows.h"

#include "tests/support/PumpMessages.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <map>
#include <mutex>
#include <string>

namespace recording {

namespace {

Handler g_handler;
std::vector<HWND> g_created;
std::mutex g_lock;  // windows of other threads record too

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    {
        // Released before the handler runs: a handler or DefWindowProcW may send further messages,
        // which re-enter this procedure, and the mutex is not recursive.
        std::lock_guard<std::mutex> lock(g_lock);
        Log().push_back(Record{hwnd, message, wParam, lParam});
    }
    if (g_handler)
        if (std::optional<LRESULT> answer = g_handler(hwnd, message, wParam, lParam))
            return *answer;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

std::vector<Record>& Log() {
    static std::vector<Record> log;
    return log;
}

std::vector<Record> Records(HWND hwnd, const std::set<UINT>& wanted) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::vector<Record> out;
    for (const Record& r : Log())
        if ((!hwnd || r.hwnd == hwnd) && wanted.count(r.message))
            out.push_back(r);
    return out;
}

// Takes no lock itself, since Records does.
std::vector<UINT> Messages(HWND hwnd, const std::set<UINT>& wanted) {
    std::vector<UINT> out;
    for (const Record& r : Records(hwnd, wanted))
        out.push_back(r.message);
    return out;
}

void SetHandler(Handler handler) { g_handler = std::move(handler); }

// One class per style and background pair, numbered by the map's size: "Recording0", then
// "Recording1". The returned pointer stays valid because map nodes never move.
LPCWSTR Class(UINT style, HBRUSH background) {
    static std::map<std::pair<UINT, HBRUSH>, std::wstring> names;
    auto key = std::make_pair(style, background);
    auto it = names.find(key);
    if (it != names.end())
        return it->second.c_str();
    std::wstring name = L"Recording" + std::to_wstring(names.size());
    WNDCLASSW c{};
    c.style = style;
    c.lpfnWndProc = RecordingProc;
    c.hbrBackground = background;
    c.lpszClassName = name.c_str();
    RegisterClassW(&c);
    return names.emplace(key, name).first->second.c_str();
}

HWND Create(DWORD exStyle, DWORD style, RECT r, HWND parent, int id, UINT classStyle, HBRUSH background) {
    HWND hwnd = CreateWindowExW(exStyle, Class(classStyle, background), L"", style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, parent,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
    // Locked only now, as CreateWindowExW already sends messages that the procedure records under
    // this lock.
    std::lock_guard<std::mutex> lock(g_lock);
    if (hwnd)
        g_created.push_back(hwnd);
    return hwnd;
}

void Pump() { test::PumpMessages(); }

std::optional<COLORREF> ShownAt(POINT screen) {
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0, screen.x, screen.y, 1, 1).toImage();
    if (shown.isNull())
        return std::nullopt;
    const QColor colour = shown.pixelColor(0, 0);
    return RGB(colour.red(), colour.green(), colour.blue());
}

void Test::SetUp() {
    Log().clear();
    g_handler = nullptr;
}

void Test::TearDown() {
    // Dropped first, because destruction sends messages and the handler may refer to locals of the
    // finished test.
    g_handler = nullptr;
    ReleaseCapture();
    // Newest first, so children go before their parents; IsWindow skips those already gone.
    for (auto it = g_created.rbegin(); it != g_created.rend(); ++it)
        if (IsWindow(*it))
            DestroyWindow(*it);
    g_created.clear();
    Pump();
    Log().clear();
}

}  // namespace recording
