// The menu table behind the menu calls: items with their ids, texts, states,
// pop-ups, data and bitmaps, in one table guarded by one lock. The menu
// files share it (data, loading, item information, bars and pop-ups).
//
// Locking: the table's lock is taken after the window registry's lock, never
// before it, and never held while a window procedure runs.
#pragma once

#include "platform/user/gditypes.h"
#include "platform/user/handles.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform::user::menudata {

struct MenuItem {
    UINT flags = 0;  // MF_* state and type bits
    UINT_PTR id = 0;
    HMENU popup = nullptr;
    std::wstring text;
    bool radio = false;
    ULONG_PTR data = 0;            // MIIM_DATA
    HBITMAP bitmap = nullptr;      // MIIM_BITMAP
    HBITMAP checked = nullptr;     // MIIM_CHECKMARKS
    HBITMAP unchecked = nullptr;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

struct MenuTable {
    std::recursive_mutex lock;
    std::map<HMENU, Menu> menus;
    ULONG_PTR next = 0x20000;
};

MenuTable& Table();

using Guard = std::lock_guard<std::recursive_mutex>;

// The menu of a handle, or null (the last error set); the table's lock held.
Menu* Lookup(HMENU hMenu);

// The item an (id or position, flags) pair names; by command the pop-ups are
// searched too, and *owner is the menu that holds the item. The table's lock held.
MenuItem* Locate(HMENU hMenu, UINT item, UINT flags, Menu** owner = nullptr, int* position = nullptr);

// The pop-up that holds the item with this command, searched from hMenu down,
// with the pop-up's position in its parent; null when hMenu holds it itself
// or nobody does.
struct Holder {
    HMENU popup = nullptr;
    HMENU parent = nullptr;
    int position = -1;
    bool found = false;
};
Holder FindHolder(HMENU hMenu, UINT command);

}  // namespace platform::user::menudata
