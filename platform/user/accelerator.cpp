// Accelerator tables in one table guarded by one lock, and their translation.
#include "platform/user/accelerator.h"

#include "platform/user/input.h"
#include "platform/user/internal/menudata.h"
#include "platform/user/menu.h"
#include "platform/user/menubar.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "platform/win32/errors.h"
#include "platform/win32/resource.h"

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
constexpr WORD kLastEntry = 0x80;  // marks the last entry of a resource table
constexpr std::size_t kResourceEntry = 8;

struct AcceleratorTables {
    // Guards both the map and the next handle value.
    std::mutex lock;
    std::map<HACCEL, std::vector<ACCEL>> tables;
    ULONG_PTR next = 0x30000;
};

AcceleratorTables& Tables() {
    // Never deleted, so the tables can still be used by code that runs while static objects are
    // destroyed at exit.
    static AcceleratorTables* tables = new AcceleratorTables;
    return *tables;
}

HACCEL Add(std::vector<ACCEL> entries) {
    AcceleratorTables& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    HACCEL handle = reinterpret_cast<HACCEL>(t.next);
    // Handles run 0x30000, 0x30004 and so on. The counter never goes back, so a destroyed handle
    // does not come to mean a newer table.
    t.next += 4;
    t.tables[handle] = std::move(entries);
    return handle;
}

// Hands out a copy so that the lock is free again before messages are sent. A window procedure may
// then create or destroy tables itself without a deadlock and without changing the entries in use.
std::optional<std::vector<ACCEL>> EntriesOf(HACCEL table) {
    AcceleratorTables& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.tables.find(table);
    if (it == t.tables.end())
        return std::nullopt;
    return it->second;
}

// The high bit of the key state means down, and it makes the SHORT negative.
bool Down(int vk) { return GetKeyState(vk) < 0; }

// The command of the first entry that the message's key and modifiers match.
std::optional<WORD> Match(const std::vector<ACCEL>& entries, const MSG& msg) {
    bool virtualKey = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool character = msg.message == WM_CHAR || msg.message == WM_SYSCHAR;
    if (!virtualKey && !character)
        return std::nullopt;
    // The context bit says Alt is down for the system messages.
    bool alt = Down(VK_MENU) || ((msg.message == WM_SYSKEYDOWN || msg.message == WM_SYSCHAR) && (msg.lParam & (1 << 29)));
    bool shift = Down(VK_SHIFT);
    bool control = Down(VK_CONTROL);
    // Order counts: of two entries that fit, the earlier one wins.
    for (const ACCEL& entry : entries) {
        if (entry.key != static_cast<WORD>(msg.wParam))
            continue;
        if (virtualKey && (entry.fVirt & FVIRTKEY)) {
            // The modifiers must match exactly. With Ctrl and Shift both down, an entry with only
            // FCONTROL fails on Shift and the search goes on.
            if (((entry.fVirt & FSHIFT) != 0) == shift && ((entry.fVirt & FCONTROL) != 0) == control &&
                ((entry.fVirt & FALT) != 0) == alt)
                return entry.cmd;
        } else if (character && !(entry.fVirt & FVIRTKEY)) {
            // A character entry says only whether Alt is down: Shift and Ctrl are in the character.
            if (((entry.fVirt & FALT) != 0) == alt)
                return entry.cmd;
        }
    }
    return std::nullopt;
}

bool ItemDisabled(HMENU menu, UINT command) {
    UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
    // A missing item is reported as 0xFFFFFFFF, which has every flag set. Without the first test
    // it would count as disabled.
    return state != 0xFFFFFFFF && (state & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

HACCEL CreateAcceleratorTableW(LPACCEL paccel, int cAccel) {
    if (!paccel || cAccel <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::vector<ACCEL> entries(paccel, paccel + cAccel);
    // Unknown bits are dropped, the end mark 0x80 among them, so CopyAcceleratorTableW never
    // returns them.
    for (ACCEL& entry : entries)
        entry.fVirt &= kKnownFlags;
    return Add(std::move(entries));
}

BOOL DestroyAcceleratorTable(HACCEL hAccel) {
    AcceleratorTables& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.tables.erase(hAccel) ? TRUE : FALSE;
}

int CopyAcceleratorTableW(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries) {
    std::optional<std::vector<ACCEL>> entries = EntriesOf(hAccelSrc);
    if (!entries)
        return 0;
    // Without a destination the answer is the number of entries, so a caller can size its array
    // first.
    if (!lpAccelDst)
        return static_cast<int>(entries->size());
    // A negative capacity counts as 0 and copies nothing.
    int count = std::min(static_cast<int>(entries->size()), std::max(cAccelEntries, 0));
    for (int i = 0; i < count; ++i)
        lpAccelDst[i] = (*entries)[static_cast<std::size_t>(i)];
    return count;
}

HACCEL LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName) {
    HRSRC found = FindResourceW(hInstance, lpTableName, RT_ACCELERATOR);
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(hInstance, found);
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    DWORD size = SizeofResource(hInstance, found);
    std::vector<ACCEL> entries;
    // 8-byte entries: flags, key, command, padding; the last flagged 0x80.
    for (std::size_t at = 0; bytes && at + kResourceEntry <= size; at += kResourceEntry) {
        // Words are stored low byte first: the bytes 34 12 give 0x1234.
        auto word = [&](std::size_t offset) { return static_cast<WORD>(bytes[at + offset] | (bytes[at + offset + 1] << 8)); };
        WORD flags = word(0);
        entries.push_back(ACCEL{static_cast<BYTE>(flags & kKnownFlags), word(2), word(4)});
        // Tests the unmasked flags, since the stored entry has lost this bit. Without the mark,
        // reading ends at the last whole entry: 20 bytes give two.
        if (flags & kLastEntry)
            break;
    }
    // Reached when the data could not be loaded or is shorter than one entry.
    if (entries.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return Add(std::move(entries));
}

int TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg) {
    if (!lpMsg || !IsWindow(hWnd))
        return 0;
    std::optional<std::vector<ACCEL>> entries = EntriesOf(hAccTable);
    if (!entries) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    std::optional<WORD> command = Match(*entries, *lpMsg);
    // 0 tells the caller that the message is still to be handled; 1 means it was used up, even
    // when no command was sent.
    if (!command)
        return 0;
    HMENU menu = GetMenu(hWnd);
    if (menu && GetMenuState(menu, *command, MF_BYCOMMAND) != 0xFFFFFFFF) {
        // The window brings the item up to date, as it would before the menu opens.
        SendMessageW(hWnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
        // Looked up only after WM_INITMENU, as its handler may have rearranged the menu.
        platform::user::menudata::Holder holder = platform::user::menudata::FindHolder(menu, *command);
        if (holder.popup)
            SendMessageW(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(holder.popup),
                         MAKELPARAM(holder.position, FALSE));
        // The handlers may have destroyed the window or greyed the item, so both are checked after
        // the messages. The key is used up all the same.
        if (!IsWindow(hWnd) || ItemDisabled(menu, *command) || IsIconic(hWnd))
            return 1;
    }
    // The 1 in the high word marks an accelerator; a menu choice has 0 there. A command that is
    // not in the menu comes straight here, even for a minimized window.
    SendMessageW(hWnd, WM_COMMAND, MAKEWPARAM(*command, 1), 0);
    return 1;
}
