// The dialog manager's state per dialog window and the dialog class.
#include "platform/dialogs/internal/dialogstate.h"

#include "platform/gdi/wingdi.h"
#include "platform/user/winuser.h"

#include <map>
#include <memory>
#include <mutex>

namespace platform::dialogs {
namespace {

// Keeps one heap-allocated record per dialog window in a map keyed by handle, registers the dialog
// window class, and turns a font into the base units by which MapDialogRect scales. Adopt makes a
// record, Find hands out a bare pointer to it, and Forget removes it together with a font it owns.
// The mutex guards the map alone; a record's fields are read and written outside it.
std::mutex g_lock;
std::map<HWND, std::unique_ptr<DialogState>>& States() {
    static std::map<HWND, std::unique_ptr<DialogState>> states;
    return states;
}

}  // namespace

DialogState* Find(HWND dialog) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = States().find(dialog);
    return it == States().end() ? nullptr : it->second.get();
}

// A second call for the same window returns the record it already has, unchanged. The reference
// outlives the lock because the map holds pointers, so other insertions do not move the record.
DialogState& Adopt(HWND dialog) {
    std::lock_guard<std::mutex> lock(g_lock);
    std::unique_ptr<DialogState>& state = States()[dialog];
    if (!state)
        state = std::make_unique<DialogState>();
    return *state;
}

void Forget(HWND dialog) {
    // Declared outside the locked block so that the font and the record are destroyed after the
    // lock is released.
    std::unique_ptr<DialogState> state;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = States().find(dialog);
        if (it == States().end())
            return;
        state = std::move(it->second);
        States().erase(it);
    }
    if (state->ownsFont && state->font)
        DeleteObject(state->font);
}

void RegisterDialogClass() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS | CS_SAVEBITS;
        wc.lpfnWndProc = &DefDlgProcW;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
        wc.lpszClassName = WC_DIALOG;
        RegisterClassW(&wc);
    });
}

SIZE BaseUnitsOf(HFONT font) {
    // The average width of the letters, rounded as the system rounds it, and the cell height.
    static const wchar_t kLetters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(dc, kLetters, 52, &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Halving comes last so that the average rounds to nearest: 338 pixels over the 52 letters
    // give 13, then 14 / 2 = 7 for an average of 6.5.
    SIZE units{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
    if (units.cx <= 0)
        units.cx = 1;
    if (units.cy <= 0)
        units.cy = 1;
    return units;
}

}  // namespace platform::dialogs

BOOL MapDialogRect(HWND hDlg, LPRECT lpRect) {
    platform::dialogs::DialogState* state = platform::dialogs::Find(hDlg);
    if (!state || !lpRect)
        return FALSE;
    const SIZE u = state->baseUnits;
    // With a base width of 6, 50 units become 50 * 6 / 4 = 75 pixels.
    lpRect->left = MulDiv(lpRect->left, u.cx, 4);
    lpRect->right = MulDiv(lpRect->right, u.cx, 4);
    lpRect->top = MulDiv(lpRect->top, u.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, u.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    static const SIZE units = platform::dialogs::BaseUnitsOf(nullptr);
    return static_cast<LONG>(MAKELONG(units.cx, units.cy));
}
